// The TCP side of the server: accepts the clients that may connect, gives each connection its
// session, broadcasts register blocks and tells when the last connection has gone. It lives in
// one thread with its own event loop; every connection has a parser of its own.
#pragma once

#include "comm_server/server_core/client_table.h"
#include "comm_server/server_core/connection_state.h"
#include "comm_server/server_core/log_funnel.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/retained_saver.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace merlo {

class ClientChannel;
class ClientSession;
struct ServerContext;

// Hands each accepted descriptor on as it is, so that the server drives the connection itself.
class DescriptorServer : public QTcpServer {
public:
    using Take = std::function<void(qintptr)>;
    explicit DescriptorServer(Take take, QObject *parent = nullptr) : QTcpServer(parent), take_(std::move(take)) {}

protected:
    void incomingConnection(qintptr descriptor) override { take_(descriptor); }

private:
    Take take_;
};

class LinkServer : public QObject {
    Q_OBJECT
public:
    // The program listens on 36502; tests give 0 and read serverPort().
    static constexpr quint16 kDefaultPort = 36502;
    // A client that reads nothing for this much unsent data misses broadcasts until it catches up.
    // The same backlog holds back reading from a client, so download replies it asks for and
    // does not read cannot grow the server either: what it sends meanwhile stays in the system.
    static constexpr qint64 kBacklogLimit = 1 << 20;
    // What all clients together may leave unread: past it, a client with a backlog gets no more
    // broadcasts and is not heard until it has read, however many such clients there are.
    static constexpr qint64 kTotalBacklogLimit = 32 << 20;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // What one connection's turn reads at the most before the others, new connections and the
    // broadcasts have theirs: a peer that sends faster than the server parses would otherwise
    // keep the server's thread for as long as it sends.
    static constexpr qint64 kTurnBytes = kReadBufferBytes;
    // How long one connection's frames are handled in a turn. Frames differ a hundredfold in
    // what they cost, so bytes alone do not bound a turn: a client that writes without pause
    // would hold the thread for each of its reads, and the others, the downloads and the
    // broadcasts would wait for every such client in the round. What is left waits in the
    // connection for its next turn, after the others have had theirs.
    static constexpr std::chrono::microseconds kHandlingTurn{100};
    // A client's frames post messages to the main window (each bit write, a read scheme, a
    // message id), and the window may handle them slower than the link brings them, the signal
    // that ends the program waiting behind them: past this many of one client's messages waiting
    // for the window, or past kWindowMessagesInAll of all clients' with one of its own among
    // them, the client's frames wait in the system, and the server looks again after
    // kWindowWait. The second bound holds for clients that connect again and again.
    static constexpr int kWindowMessagesPerClient = 100;
    // What one client's turn may post to the window at the most: each message costs the window's
    // thread, where the polls run, far more than the frame cost the server, so a client writing
    // without pause gets its share of the window a round, and the others' writes are not queued
    // behind a turn's worth of its own.
    static constexpr int kWindowPostsPerTurn = 16;
    static constexpr int kWindowMessagesInAll = 1000;
    static constexpr std::chrono::milliseconds kWindowWait{5};
    // Orvex sends its start code as soon as it has connected; a connection that has sent more
    // than this without registering is no client and is closed, so that a flood of frames that
    // are not taken costs the server no more than parsing this much.
    static constexpr qint64 kUnregisteredBytes = 4 * 1024;
    // A client's bytes go to its session this many at a time, the backlog looked at in between:
    // one read may hold thousands of chunk requests, each asking for up to 64 KiB.
    static constexpr qsizetype kHandledSlice = 16;
    // Broadcasts waiting for the server's thread; past this the newest are dropped, as they are
    // for a client that does not keep up.
    static constexpr qsizetype kPendingBroadcastLimit = 1 << 20;
    // A connection that has not registered with a start code by then is closed: idle
    // connections would otherwise hold descriptors that new clients need.
    static constexpr std::chrono::seconds kRegisterTime{30};
    // A registered client whose backlog stays full this long reads nothing any more: it is
    // dropped, so that it holds neither memory nor a descriptor for good.
    static constexpr std::chrono::seconds kStalledTime{30};
    // At the connection limit with no unregistered connection to close, the registered client
    // that has sent nothing for longest, and for at least this long, makes room for a new one.
    static constexpr std::chrono::seconds kIdleTime{60};
    // A download that asks for no chunk this long is closed: its client holds a connection and
    // reads nothing. Orvex asks for the next chunk as soon as one has come.
    static constexpr std::chrono::seconds kDownloadSilence{10};
    // A download that has asked for nothing this long is the first to make room at a limit,
    // before any client that reads.
    static constexpr std::chrono::seconds kAskedNothing{1};
    // The connections one address may hold (all loopback addresses are one): past it a newcomer
    // from there makes room among them, or is refused, and the other addresses keep their room.
    static constexpr int kConnectionsPerAddress = 1024;
    // The strangers go with the last client, but one that connected this recently may be a client
    // on its way, its start code not yet read: it has until the server ends, a second later.
    static constexpr std::chrono::seconds kStrangerGrace{1};
    // Connections the system completes while the server's thread is in a round of turns. Past
    // them it drops a new client's handshake, and the client, connected as far as it knows,
    // waits for the system's resend, a second and more; the sockets' default of 50 is taken
    // by a few dozen peers that connect again and again.
    static constexpr int kListenBacklog = 1024;
    // Descriptors kept free of connections, for the files, ports and logs the server opens.
    static constexpr int kReservedDescriptors = 64;
    // How long the server asks again for a downloading client's next chunk request before it
    // leaves the wait to the event loop, and how long it may serve one client so before the
    // others and the broadcasts have their turn.
    static constexpr std::chrono::microseconds kChunkRequestWait{100};
    static constexpr std::chrono::milliseconds kDownloadTurn{2};
    // A client whose waits ran out is asked again, once, when its last wait is this old: with
    // many connections its turns come far apart, and one wait that ran out early in a download
    // would otherwise leave each of its next dozens of turns, a round of all the others each,
    // to a single batch of its requests.
    static constexpr std::chrono::milliseconds kRequestWaitProbe{2};

    LinkServer(ServerContext &context, quint16 port, QObject *parent = nullptr);
    ~LinkServer() override;

    // Which peers are let in, asked at each connection: the loopback addresses and the setting
    // under the server's registry key, unless replaced before the server listens.
    using PeerCheck = std::function<bool(const QHostAddress &)>;
    void setPeerCheck(PeerCheck check) { peerCheck_ = std::move(check); }
    // Whether the server listens on the loopback address alone: by default when the setting
    // lets no other peer in.
    void setLoopbackOnly(bool only) { loopbackOnly_ = only; }
    QHostAddress listenAddress() const { return server_.serverAddress(); }

    // In the server's thread; tests lengthen the wait to see the turns.
    void setChunkRequestWait(std::chrono::microseconds wait) { chunkRequestWait_ = wait; }
    // In the server's thread; tests shorten the time and lower the room to see them.
    void setRegisterTime(std::chrono::milliseconds time);
    void setConnectionLimit(int limit) { connectionLimit_ = limit; }
    void setStalledTime(std::chrono::milliseconds time);
    void setIdleTime(std::chrono::milliseconds time) { idleTime_ = time; }
    void setStrangerGrace(std::chrono::milliseconds time) { strangerGrace_ = time; }
    void setDownloadSilence(std::chrono::milliseconds time);
    void setAddressLimit(int limit) { addressLimit_ = limit; }
    void setAskedNothing(std::chrono::milliseconds time) { askedNothing_ = time; }
    // In the server's thread: the bytes all clients have left unread.
    qint64 backlogTotal() const { return backlogTotal_; }

    // In the server's thread.
    bool listen();
    // Why the last listen() failed, as the socket layer says it.
    QString listenError() const { return server_.errorString(); }
    void stop();
    // Stops listening and closes the strangers when no client is left, in one step with the
    // check, so that no client slips in between; false when a client is there.
    bool closeIfIdle();

    quint16 serverPort() const { return port_.load(); }
    int connectionCount() const { return connectionCount_.load(); }

    // From any thread: sends the frame to every registered client, in the server's thread.
    void sendToClients(std::span<const char> frame);
    // From any thread: the link-log lines so far, once logLinesReady said there are some.
    QStringList takeLogLines();

signals:
    // Said once until the lines are taken, so that a flood of lines is no flood of events.
    void logLinesReady();
    // The last client has gone (or, before any client came, the last connection), the shut-down
    // steps have been posted and the strangers closed; said once until a client registers again.
    void lastClientGone();

private:
    struct Connection;

    void log(const QString &line);
    void accept(qintptr descriptor);
    void refuse(const ClientChannel &channel);
    void received(ConnectionId id);
    enum class Handled : uint8_t { All, HeldForBacklog, HeldForTurn, HeldForWindow, Ended };
    struct HandledBytes {
        Handled outcome = Handled::All;
        std::size_t bytes = 0;
    };
    HandledBytes handle(Connection &connection, std::span<const char> bytes, std::chrono::steady_clock::time_point until);
    HandledBytes handleGathered(Connection &connection, std::span<const char> bytes, std::chrono::steady_clock::time_point until);
    // How one connection's turn went.
    struct Turn {
        std::chrono::steady_clock::time_point handlingEnds;
        Handled handled = Handled::All;
        qint64 bytesHandled = 0;
        bool closed = false;
    };
    void handleHeld(Connection &connection, Turn &turn);
    void readAndHandle(Connection &connection, ConnectionId id, Turn &turn);
    void noteRegistration(Connection &connection, ConnectionId id);
    void followTurn(Connection &connection, ConnectionId id, const Turn &turn, qint64 requestsBefore);
    void resumeLater(Connection &connection, ConnectionId id, Handled why);
    void noteFetching(ConnectionId id, bool fetching);
    void serveFetching(ConnectionId after);
    bool mayHear(const ClientChannel &channel) const;
    bool windowBehind(const ClientSession &session) const;
    bool mayBroadcastTo(const ClientChannel &channel) const;
    void ended(ConnectionId id);
    void runLastClientSteps();
    // Those accepted before the time, or all.
    void closeStrangers(std::optional<SteadyTime> acceptedBefore = std::nullopt);
    void drop(ConnectionId id, const QString &why);
    void flushBroadcasts();
    void writeToClients(const QByteArray &frames);
    void dropUnregistered();
    void dropStalled();
    void dropSilentDownloads();
    bool makeRoom(const QString &address);
    bool makeRoomAmong(const QString *address);
    void restartChecks();

    ServerContext &context_;
    quint16 requestedPort_;
    PeerCheck peerCheck_;
    bool loopbackOnly_;
    std::chrono::microseconds chunkRequestWait_ = kChunkRequestWait;
    RetainedSaver saver_;
    DescriptorServer server_;
    std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
    // Whether the clients among the connections keep the server: their end ends it.
    ServerLife life_;
    // Clients fetching their download, asked after every other connection's turn: each batch
    // of their requests is a round trip, and with many connections a round of everyone's turns
    // is far longer than one. A client is on it while its turns bring chunk requests.
    std::vector<ConnectionId> fetching_;
    bool servingFetching_ = false;
    ConnectionId nextId_ = 1;
    std::atomic<quint16> port_{0};
    std::atomic<int> connectionCount_{0};
    qint64 backlogTotal_ = 0;
    std::chrono::milliseconds registerTime_ = kRegisterTime;
    std::chrono::milliseconds stalledTime_ = kStalledTime;
    std::chrono::milliseconds idleTime_ = kIdleTime;
    std::chrono::milliseconds strangerGrace_ = kStrangerGrace;
    std::chrono::milliseconds downloadSilence_ = kDownloadSilence;
    std::chrono::milliseconds askedNothing_ = kAskedNothing;
    int addressLimit_ = kConnectionsPerAddress;
    // The connections of each address, by its key.
    std::map<QString, int> perAddress_;
    int connectionLimit_ = 0;   // 0: from the descriptor limit at listen
    QTimer *registerCheck_ = nullptr;
    QTimer *logSummary_ = nullptr;
    // Broadcasts from any thread gather here and go to each client in one send per turn.
    std::mutex pendingMutex_;
    QByteArray pending_;
    // Whether pending_ holds frames, looked at after each connection's turn without the lock:
    // the broadcasts go out between turns, not only once every connection has had its turn.
    std::atomic<bool> broadcastsPending_{false};
    LogFunnel logFunnel_;
};

} // namespace merlo
