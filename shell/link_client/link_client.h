// Orvex's side of the server link on the main thread: connecting, the one send path with its
// queue, the 500 ms tick that watches the link, and the receiver's messages.
#pragma once

#include "shell/link_client/link_socket.h"
#include "shell/link_client/link_state.h"
#include "shell/link_client/link_window.h"
#include "shell/link_client/send_queue.h"
#include "shell/link_client/tcp_receiver.h"
#include "shell/registers/register_images.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QObject;

namespace platform {
class WindowMessageEvent;
}

namespace link_client {

enum class LinkMode : uint8_t { Panel, Client };

// What the Connect button reads from the main window each time it is pressed.
struct ConnectRequest {
    LinkMode mode = LinkMode::Panel;
    bool remote = false;          // the run options' link mode
    QString forwardingPort;       // the TCPPort edit
    int startPort = 1;            // TCPStartPort
    QString hostText;             // the host box
    uint16_t panelPort = 36502;   // Merlo_Server
    uint16_t clientPort = 6666;   // a remote link server
};

struct LinkOptions {
    std::chrono::milliseconds connectTimeout{5000};
    // How long a refused connect is tried again after Merlo_Server was started for it.
    std::chrono::milliseconds serverStartRetry{5000};
    int retryPauseMs = 100;
    uint64_t maxDownloadBytes = kMaxDownloadBytes;
};

// Where the receiver puts what arrives, and how events reach the recent-events window.
struct LinkContext {
    registers::WordImage *words = nullptr;
    registers::BitImage *bits = nullptr;
    std::atomic<bool> *receiverIdle = nullptr;
    std::function<void(const QString &)> recentEvent;   // safe from any thread
};

// The largest frame a sender may build; a queued frame must also fit an entry of the queue.
inline constexpr size_t kSendBufferBytes = 10004;

// Tells the Merlo_Server Orvex starts that Orvex shows why it could not listen: it ends at once
// rather than wait behind a full-screen Orvex for an OK nobody sees.
inline const QString kFromOrvexArgument = QStringLiteral("--from-orvex");

// What Merlo_Server is started with: that mark, and the port the link will connect to when it is
// not its own default, so that a copy in a machine root of its own never reaches another root's
// server.
QStringList serverArguments(const ConnectRequest &request);

// The port a connect uses: the fixed port of the mode, or in remote link mode the forwarding
// port plus the router's start port, which may exceed 65535.
int64_t linkPort(const ConnectRequest &request);

// A remote server's screen change is shown only for a project screen other than the shown one.
bool acceptsSwitchScreen(std::intptr_t screen, int currentScreen);

class LinkClient {
public:
    // messageTarget receives the receiver's posted messages and hands them to WndProc.
    LinkClient(LinkWindow &window, QObject *messageTarget, LinkContext context, LinkOptions options = {});
    ~LinkClient();
    LinkClient(const LinkClient &) = delete;
    LinkClient &operator=(const LinkClient &) = delete;

    void GoToNewClick(const ConnectRequest &request);
    // Writes the frame now, or queues it while a file transfer runs or queued frames still wait.
    void SendFrame(std::span<const uint8_t> frame);
    // Queue flush, transfer watchdog and link activity of the 500 ms tick.
    void Timer500msTimer();
    // True when the message was one of the link's.
    bool WndProc(const platform::WindowMessageEvent &message);

    bool connected() const;
    // The close handler's disconnect: the receiver ends and the disconnect is a recent event.
    void closeLink() { disconnect(); }
    const QString &host() const { return host_; }
    int32_t lastBlockEnd() const { return state_.lastBlockEnd; }
    void setLastBlockEnd(int32_t end) { state_.lastBlockEnd = end; }
    const LinkState &state() const { return state_; }
    // What the link's blocks changed since the last take; the next change is told again.
    registers::ImageChanged takeImageChanges() { return state_.imageChanges.take(); }
    const SendQueue &queue() const { return queue_; }

private:
    void portTooLarge();
    struct LeftServer {
        bool emptied = false;         // the run folder
        bool serverStarted = false;   // Merlo_Server again, in panel mode
    };
    LeftServer leavePreviousServer(const ConnectRequest &request);
    bool emptyRunFolder(const QStringList &keep = {});
    void showDisconnected();
    bool connectTo(const QString &host, uint16_t port, std::chrono::milliseconds retryFor);
    void startReceiver();
    void connectFailed(const ConnectRequest &request);
    QString listenReason(const QString &why) const;
    bool refuseStranger(std::chrono::milliseconds waitFor);
    void disconnect();
    void IdTCPClient1Disconnected();
    void closeWithoutEvent();
    void holdSentValues(std::span<const uint8_t> frame);
    void tellOverwritten(std::span<const uint8_t> frame);
    // The server gave up a write: which register did not reach the PLC, or may not have.
    void tellGivenUp(std::intptr_t packed);
    // For the callers that report the end with an event of their own: a drop is reported once.
    void disconnectWithoutEvent();
    void writeNow(std::span<const uint8_t> frame);
    void flushQueue();
    void watchTransfer();
    void watchActivity();
    void transferDone();
    void showPortFailed(std::intptr_t port);
    void showProgress();
    void linkClosed(std::intptr_t serial);
    void event(const QString &chinese, const QString &english);
    QString text(const QString &chinese, const QString &english) const;

    LinkWindow &window_;
    QObject *messageTarget_;
    LinkContext context_;
    LinkOptions options_;
    LinkState state_;
    SendQueue queue_;
    std::shared_ptr<LinkSocket> socket_;
    std::unique_ptr<TTCPthread> receiver_;
    QString host_;
    int serial_ = 0;
    bool connecting_ = false;
    uint16_t port_ = 0;
    // The link was made just after a Merlo_Server was started for it, and no project has come.
    bool strangerWatch_ = false;
};

} // namespace link_client
