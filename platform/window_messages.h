// Posted window messages between threads and windows, carried as Qt events.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace platform {

// One event type carries every message; the message number is the one the programs know it by.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type eventType();

    WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

    int message() const { return message_; }
    std::intptr_t wParam() const { return wParam_; }
    std::intptr_t lParam() const { return lParam_; }

private:
    int message_;
    std::intptr_t wParam_;
    std::intptr_t lParam_;
};

// Safe from any thread: the receiver handles it in its own thread's event loop.
void postWindowMessage(QObject *receiver, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

} // namespace platform
