// Posted window messages between threads and windows, carried as Qt events.
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One event type carries every message; the message number is the one the programs know it by.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type eventType();

    WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}
    // Counted in each of waiting until it has been handled, or dropped with its receiver.
    using Counts = std::vector<std::shared_ptr<std::atomic<int>>>;
    WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam, Counts waiting)
        : WindowMessageEvent(message, wParam, lParam)
    {
        waiting_ = std::move(waiting);
        for (const auto &count : waiting_)
            ++*count;
    }
    ~WindowMessageEvent() override
    {
        for (const auto &count : waiting_)
            --*count;
    }
    WindowMessageEvent(const WindowMessageEvent &) = delete;
    WindowMessageEvent &operator=(const WindowMessageEvent &) = delete;

    int message() const { return message_; }
    std::intptr_t wParam() const { return wParam_; }
    std::intptr_t lParam() const { return lParam_; }

private:
    int message_;
    std::intptr_t wParam_;
    std::intptr_t lParam_;
    Counts waiting_;
};

// Safe from any thread: the receiver handles it in its own thread's event loop.
void postWindowMessage(QObject *receiver, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// The same, counted in each of waiting while it waits for the receiver, for a sender that must not post
// faster than the receiver handles: the receiver's thread has no bound of its own on what waits.
void postCountedWindowMessage(QObject *receiver, WindowMessageEvent::Counts waiting, int message,
                              std::intptr_t wParam = 0, std::intptr_t lParam = 0);

} // namespace platform
