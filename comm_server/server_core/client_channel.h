// One client's TCP connection as the link server's event loop drives it: the descriptor itself,
// read when the loop says it is readable and written at once, with a backlog of its own for what
// the system does not take yet. Nothing here is emitted from inside a read or a write: the server
// learns of an ended connection from the outcome it is handed, never by a signal midway.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace merlo {

class ClientChannel {
public:
    enum class Read : uint8_t {
        Got,       // bytes arrived
        Nothing,   // none waiting now
        Closed,    // the peer closed or the connection failed
    };
    struct ReadResult {
        Read outcome = Read::Nothing;
        std::size_t bytes = 0;
    };

    // Takes over an accepted descriptor (closing it in any case); null when it cannot be made
    // non-blocking. readable runs when bytes or the peer's end wait to be read, drained when the
    // backlog has gone to the system, failed when a write failed: each from the event loop of
    // context's thread, and none once context is gone.
    static std::unique_ptr<ClientChannel> adopt(int descriptor, QObject *context, std::function<void()> readable,
                                                std::function<void()> drained, std::function<void()> failed);
    ~ClientChannel();
    ClientChannel(const ClientChannel &) = delete;
    ClientChannel &operator=(const ClientChannel &) = delete;

    QHostAddress peerAddress() const { return peerAddress_; }
    quint16 peerPort() const { return peerPort_; }
    bool isOpen() const { return open_; }

    // One read of at most into.size() bytes.
    ReadResult read(std::span<char> into);
    // Reads as read does, but while nothing waits asks again until bytes come or the time is
    // over: for a peer whose next request is a round trip away, so that the thread answers it
    // without going to sleep and being woken for it.
    ReadResult readWithin(std::span<char> into, std::chrono::nanoseconds time);
    // Whether the event loop watches for bytes to read; off while the client's backlog is full.
    void watchReading(bool on);

    // Sends at once what the system takes, keeps the rest in order behind what waits already.
    // After a failure nothing more is sent; failed runs from the event loop, once.
    void write(const QByteArray &bytes);
    // Writes from gather() to send() are held and go to the system in one writev, behind what
    // waits: a turn that answers a dozen chunk requests costs one system call, not a dozen.
    void gather() { gathering_ = true; }
    void send();
    qint64 bytesToWrite() const { return backlog_.size() - backlogSent_ + gatheredBytes_; }
    // Where the backlogs of all of a server's channels are summed, so that clients that read
    // nothing are bounded together and not only each on its own. Set once, before any write.
    void countBacklogIn(qint64 *total) { total_ = total; }

    // Ends the connection in both directions; no notice follows.
    void close();

private:
    explicit ClientChannel(int descriptor) : fd_(descriptor) {}
    void sendBacklog();
    void fail();
    void counted(qint64 bytes)
    {
        if (total_ != nullptr)
            *total_ += bytes;
    }

    int fd_;
    bool open_ = true;
    bool failing_ = false;
    QHostAddress peerAddress_;
    quint16 peerPort_ = 0;
    QByteArray backlog_;
    qsizetype backlogSent_ = 0;
    bool gathering_ = false;
    std::vector<QByteArray> gathered_;   // shallow copies: the replies share their bytes
    qint64 gatheredBytes_ = 0;
    qint64 *total_ = nullptr;
    QObject *context_ = nullptr;
    // Children of context: gone with it, should it go first.
    QPointer<QSocketNotifier> readNotifier_;
    QPointer<QSocketNotifier> writeNotifier_;
    std::function<void()> drained_;
    std::function<void()> failed_;
};

} // namespace merlo
