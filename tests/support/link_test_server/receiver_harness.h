// Orvex's receiver thread on one connection to a link server, for tests and benchmarks that play
// no window of their own: a stand-in main window takes its notices as Orvex's does.
#pragma once

#include "platform/window_messages.h"
#include "shell/link_client/link_socket.h"
#include "shell/link_client/tcp_receiver.h"
#include "shell/link_frames/frame_builder.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace link_testing {

class ReceiverHarness {
public:
    ReceiverHarness(uint16_t port, const QString &runFolder, int chunksInFlight = 1) : window_(state_)
    {
        auto connected = link_client::LinkSocket::connectTo("127.0.0.1", port, std::chrono::seconds(5));
        if (!connected)
            return;
        socket_ = *connected;
        link_client::ReceiverSetup setup;
        setup.state = &state_;
        setup.words = words_.get();
        setup.bits = bits_.get();
        setup.receiverIdle = &idle_;
        setup.window = &window_;
        setup.runFolder = runFolder;
        setup.chunksInFlight = chunksInFlight;
        setup.recentEvent = [this](const QString &event) {
            const std::scoped_lock lock(eventsMutex_);
            events_ << event;
        };
        thread_ = std::make_unique<link_client::TTCPthread>(std::move(setup));
        thread_->AttachClient(socket_);
        thread_->Resume();
    }
    ~ReceiverHarness() { close(); }
    ReceiverHarness(const ReceiverHarness &) = delete;
    ReceiverHarness &operator=(const ReceiverHarness &) = delete;

    bool connected() const { return socket_ != nullptr; }
    // Sends the start code, as Orvex does after connecting, and handles the notices until the
    // transfer's end: false when the link closed first or the wait ran out.
    bool download(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        if (!socket_)
            return false;
        const int before = window_.done;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &window_.loop, &QEventLoop::quit);
        timeout.start(wait);
        if (!socket_->write(link_frames::encode(link_frames::MsgStartTransfer{})))
            return false;
        while (window_.done == before && !window_.closed && timeout.isActive())
            window_.loop.exec();
        return window_.done > before;
    }
    // Ends the connection and waits for the thread.
    void close()
    {
        if (thread_)
            thread_->Terminate();
    }
    QStringList events()
    {
        const std::scoped_lock lock(eventsMutex_);
        return events_;
    }

private:
    // Clears the progress flag on each notice, as the main window does, so that the receiver posts
    // the next one.
    class Window : public QObject {
    public:
        explicit Window(link_client::LinkState &state) : state_(state) {}
        int done = 0;
        bool closed = false;
        QEventLoop loop;

    protected:
        bool event(QEvent *event) override
        {
            if (event->type() != platform::WindowMessageEvent::eventType())
                return QObject::event(event);
            switch (static_cast<platform::WindowMessageEvent *>(event)->message()) {
            case link_client::WM_LINKPROGRESS: state_.progressPosted = false; break;
            case link_client::WM_TRANSFERDONE: ++done; loop.quit(); break;
            case link_client::WM_LINKCLOSED: closed = true; loop.quit(); break;
            default: break;
            }
            return true;
        }

    private:
        link_client::LinkState &state_;
    };

    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits_ = std::make_unique<registers::BitImage>();
    link_client::LinkState state_;
    std::atomic<bool> idle_{true};
    Window window_;
    std::mutex eventsMutex_;
    QStringList events_;
    std::shared_ptr<link_client::LinkSocket> socket_;
    std::unique_ptr<link_client::TTCPthread> thread_;
};

} // namespace link_testing
