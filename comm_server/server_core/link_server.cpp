#include "comm_server/server_core/link_server.h"

#include "comm_server/server_core/client_channel.h"
#include "comm_server/server_core/client_session.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_settings.h"
#include "platform/spin_gate.h"
#include "platform/window_messages.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace merlo {

struct LinkServer::Connection {
    std::unique_ptr<ClientChannel> channel;
    std::unique_ptr<ClientSession> session;   // sends through channel, so goes first
    // A backlog sent while frames are handled must not start reading again inside that handling:
    // the frames read then would be handled before the rest of the ones read before them.
    bool reading = false;
    // The connection ended while its frames were being handled: the session is removed once its
    // handling has returned.
    bool endedWhileReading = false;
    // Bytes read but not yet handled, from unhandledAt on: held while the client's replies wait
    // to be read, or until its next turn.
    QByteArray unhandled;
    qsizetype unhandledAt = 0;
    // A turn of its own is on its way, after the others' or after the window has caught up: one
    // at a time, or each drained backlog meanwhile would add a turn a round for good.
    bool resumeDue = false;
    bool windowRetryDue = false;
    // Bytes read while the connection had not registered.
    qint64 unregisteredBytes = 0;
    std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now();
    // When the client last sent bytes, and since when its backlog has stayed full.
    std::chrono::steady_clock::time_point heard = accepted;
    std::optional<std::chrono::steady_clock::time_point> stalledSince;
    // Whether asking this client again for its next chunk request pays, by how the last waits
    // ended.
    platform::SpinGate requestWait{QThread::idealThreadCount(), LinkServer::kRequestWaitProbe};
};

LinkServer::LinkServer(ServerContext &context, quint16 port, QObject *parent)
    : QObject(parent), context_(context), requestedPort_(port),
      peerCheck_([](const QHostAddress &peer) { return PeerPolicy::fromSetting(allowedPeersSetting()).accepts(peer); }),
      loopbackOnly_(PeerPolicy::fromSetting(allowedPeersSetting()).loopbackOnly()), server_([this](qintptr descriptor) { accept(descriptor); }, this)
{
}

LinkServer::~LinkServer()
{
    stop();
}

namespace {

// Raises the process's descriptor limit to what the system allows and gives how many connections
// fit under it with room kept for the server's own files.
int connectionsUnderDescriptorLimit(int reserved)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024 - reserved;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // select() is not in use, so nothing caps the limit but memory: a million connections would
    // be more than a panel's server ever sees.
    const rlim_t usable = std::min<rlim_t>(limit.rlim_cur, 1 << 20);
    return std::max(1, static_cast<int>(usable) - reserved);
}

} // namespace

bool LinkServer::listen()
{
    // With no other peer allowed, nothing but this machine can even reach the port.
    const QHostAddress address = loopbackOnly_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    if (connectionLimit_ <= 0)
        connectionLimit_ = connectionsUnderDescriptorLimit(kReservedDescriptors);
    server_.setListenBacklogSize(kListenBacklog);
    if (!server_.listen(address, requestedPort_))
        return false;
    port_ = server_.serverPort();
    if (registerCheck_ == nullptr) {
        registerCheck_ = new QTimer(this);
        connect(registerCheck_, &QTimer::timeout, this, [this] {
            dropUnregistered();
            dropStalled();
        });
        logSummary_ = new QTimer(this);
        connect(logSummary_, &QTimer::timeout, this, [this] {
            if (logFunnel_.wake())
                emit logLinesReady();
        });
    }
    logSummary_->start(LogFunnel::kSummaryEvery);
    setRegisterTime(registerTime_);
    return true;
}

void LinkServer::setRegisterTime(std::chrono::milliseconds time)
{
    registerTime_ = time;
    restartChecks();
}

void LinkServer::setStalledTime(std::chrono::milliseconds time)
{
    stalledTime_ = time;
    restartChecks();
}

void LinkServer::restartChecks()
{
    const auto shortest = std::min(registerTime_, stalledTime_);
    if (registerCheck_ != nullptr)
        registerCheck_->start(std::max<std::chrono::milliseconds>(shortest / 4, std::chrono::milliseconds(20)));
}

void LinkServer::stop()
{
    if (registerCheck_ != nullptr)
        registerCheck_->stop();
    if (logSummary_ != nullptr)
        logSummary_->stop();
    server_.close();
    auto connections = std::move(connections_);
    connections_.clear();
    connectionCount_ = 0;
    // Each connection closes as it goes, telling nobody.
}

bool LinkServer::closeIfIdle()
{
    if (!connections_.empty())
        return false;
    server_.close();
    return true;
}

void LinkServer::accept(qintptr descriptor)
{
    const ConnectionId id = nextId_;
    auto channel = ClientChannel::adopt(
        static_cast<int>(descriptor), this, [this, id] { received(id); },
        // A client held back by its backlog is read on as soon as it has taken it.
        [this, id] { received(id); }, [this, id] { ended(id); });
    if (!channel)
        return;
    if (!peerCheck_(channel->peerAddress())) {
        refuse(*channel);
        return;
    }
    if (!makeRoom()) {
        refuse(*channel);
        return;
    }
    channel->countBacklogIn(&backlogTotal_);
    ++nextId_;
    ClientChannel *sending = channel.get();
    auto connection = std::make_unique<Connection>();
    const ClientSession::Peer peer{id, peerAddressText(channel->peerAddress()), channel->peerPort()};
    connection->channel = std::move(channel);
    connection->session = std::make_unique<ClientSession>(
        context_, peer, [sending](const QByteArray &bytes) { sending->write(bytes); },
        [this](const QString &line) { log(line); });
    connection->session->setRetainedSaver(&saver_);
    connections_.emplace(id, std::move(connection));
    connectionCount_ = static_cast<int>(connections_.size());
}

// At the connection limit the unregistered connection that has waited longest goes, so that a
// client can always come in; false when every connection is a registered client's.
bool LinkServer::makeRoom()
{
    if (static_cast<int>(connections_.size()) < connectionLimit_)
        return true;
    auto oldest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (!it->second->reading && !context_.clients.contains(it->first)
            && (oldest == connections_.end() || it->second->accepted < oldest->second->accepted))
            oldest = it;
    }
    if (oldest != connections_.end()) {
        log(QStringLiteral("Drop from ") + peerAddressText(oldest->second->channel->peerAddress())
            + QStringLiteral(": unregistered connection closed to make room for a new one"));
        oldest->second->channel->close();
        ended(oldest->first);
        return true;
    }
    // Registered clients that send nothing would otherwise lock every new client out for good.
    // The last connection is not closed for the new one: its end would shut the server down.
    const auto before = std::chrono::steady_clock::now() - idleTime_;
    for (auto it = connections_.begin(); connections_.size() > 1 && it != connections_.end(); ++it) {
        const Connection &c = *it->second;
        if (!c.reading && !c.session->downloading() && c.heard < before
            && (oldest == connections_.end() || c.heard < oldest->second->heard))
            oldest = it;
    }
    if (oldest == connections_.end())
        return false;
    log(QStringLiteral("Drop from ") + peerAddressText(oldest->second->channel->peerAddress())
        + QStringLiteral(": client silent for %1 s closed to make room for a new one")
              .arg(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - oldest->second->heard).count()));
    oldest->second->channel->close();
    ended(oldest->first);
    return true;
}

void LinkServer::dropUnregistered()
{
    const auto before = std::chrono::steady_clock::now() - registerTime_;
    std::vector<ConnectionId> idle;
    for (const auto &[id, connection] : connections_) {
        if (connection->accepted < before && !connection->reading && !context_.clients.contains(id))
            idle.push_back(id);
    }
    for (const ConnectionId id : idle) {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            continue;
        log(QStringLiteral("Drop from ") + peerAddressText(it->second->channel->peerAddress())
                     + QStringLiteral(": no start code within %1 s").arg(std::chrono::duration<double>(registerTime_).count()));
        it->second->channel->close();
        ended(id);
    }
}

void LinkServer::dropStalled()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<ConnectionId> stalled;
    for (const auto &[id, connection] : connections_) {
        if (connection->reading)
            continue;
        if (mayHear(*connection->channel)) {
            connection->stalledSince.reset();
            continue;
        }
        if (!connection->stalledSince)
            connection->stalledSince = now;
        else if (now - *connection->stalledSince >= stalledTime_)
            stalled.push_back(id);
    }
    for (const ConnectionId id : stalled) {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            continue;
        log(QStringLiteral("Drop from ") + peerAddressText(it->second->channel->peerAddress())
            + QStringLiteral(": reads nothing of what waits for it for %1 s, connection closed")
                  .arg(std::chrono::duration<double>(stalledTime_).count()));
        it->second->channel->close();
        ended(id);
    }
}

void LinkServer::log(const QString &line)
{
    if (logFunnel_.push(line))
        emit logLinesReady();
}

QStringList LinkServer::takeLogLines()
{
    return logFunnel_.take();
}

void LinkServer::refuse(const ClientChannel &channel)
{
    log(QString());
    log(QStringLiteral("< Refused a Client >"));
    log(QStringLiteral("IP Address: ") + peerAddressText(channel.peerAddress()));
}

bool LinkServer::mayHear(const ClientChannel &channel) const
{
    const qint64 backlog = channel.bytesToWrite();
    return backlog < kBacklogLimit && (backlog == 0 || backlogTotal_ < kTotalBacklogLimit);
}

bool LinkServer::windowBehind(const ClientSession &session) const
{
    const int own = session.windowMessagesWaiting();
    return own >= kWindowMessagesPerClient || (own > 0 && context_.windowMessagesWaiting->load() >= kWindowMessagesInAll);
}

bool LinkServer::mayBroadcastTo(const ClientChannel &channel) const
{
    return channel.isOpen() && mayHear(channel);
}

// Hands the bytes to the session a slice at a time while the client may be heard and the turn
// lasts; says how far it got and why it stopped there.
LinkServer::HandledBytes LinkServer::handle(Connection &connection, std::span<const char> bytes, std::chrono::steady_clock::time_point until)
{
    // The clock is read every few slices: reading it for each would cost more than most frames.
    constexpr int kSlicesBetweenClockReadings = 16;
    std::size_t at = 0;
    int slices = 0;
    while (at < bytes.size()) {
        if (!mayHear(*connection.channel))
            return {Handled::HeldForBacklog, at};
        if (windowBehind(*connection.session))
            return {Handled::HeldForWindow, at};
        if (++slices % kSlicesBetweenClockReadings == 0 && std::chrono::steady_clock::now() >= until)
            return {Handled::HeldForTurn, at};
        const std::size_t n = std::min<std::size_t>(kHandledSlice, bytes.size() - at);
        connection.session->received(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data() + at), n));
        at += n;
        if (connection.endedWhileReading)
            return {Handled::Ended, at};
    }
    return {Handled::All, at};
}

// A connection whose turn ran out with bytes left, or that waits for the window, is not watched
// for reading, so that what it sends next waits behind them: the event loop brings it back after
// the others' turns, or a timer once the window may have caught up.
void LinkServer::resumeLater(Connection &connection, ConnectionId id, Handled why)
{
    bool &due = why == Handled::HeldForWindow ? connection.windowRetryDue : connection.resumeDue;
    if (due)
        return;
    due = true;
    const auto resume = [this, id, why] {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            return;
        (why == Handled::HeldForWindow ? it->second->windowRetryDue : it->second->resumeDue) = false;
        received(id);
    };
    if (why == Handled::HeldForWindow)
        QTimer::singleShot(kWindowWait, this, resume);
    else
        QMetaObject::invokeMethod(this, resume, Qt::QueuedConnection);
}

void LinkServer::received(ConnectionId id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    Connection &connection = *it->second;
    if (connection.reading)
        return;
    connection.reading = true;
    ClientChannel &channel = *connection.channel;
    ClientSession &session = *connection.session;
    // A client that does not read what it asked for is not heard until it does: each request it
    // sends would only add to what waits for it.
    bool closed = false;
    auto handlingEnds = std::chrono::steady_clock::now() + kHandlingTurn;
    const qint64 requestsBefore = session.chunkRequests();
    qint64 bytesHandled = 0;
    Handled handled = Handled::All;
    if (!connection.unhandled.isEmpty()) {
        // Handled where it is held: a flood left over from turn to turn is not copied for each.
        const QByteArray held = connection.unhandled;
        const auto done = handle(connection, std::span<const char>(held).subspan(static_cast<std::size_t>(connection.unhandledAt)), handlingEnds);
        handled = done.outcome;
        bytesHandled += static_cast<qint64>(done.bytes);
        connection.unhandledAt += static_cast<qsizetype>(done.bytes);
        if (connection.unhandledAt == connection.unhandled.size()) {
            connection.unhandled.clear();
            connection.unhandledAt = 0;
        }
    }
    std::array<char, kReadBufferBytes> buffer;
    bool askAgain = false;
    const auto turnEnds = std::chrono::steady_clock::now() + kDownloadTurn;
    qint64 turnBytes = 0;
    while (handled == Handled::All && !connection.endedWhileReading && mayHear(channel)) {
        // Before its start code a connection is read no further than it may send: one byte past
        // that closes it, and what it sent past that is never parsed.
        std::span<char> into(buffer);
        if (!context_.clients.contains(id))
            into = into.first(static_cast<std::size_t>(std::clamp<qint64>(kUnregisteredBytes + 1 - connection.unregisteredBytes, 1, kReadBufferBytes)));
        const auto got = askAgain ? channel.readWithin(into, chunkRequestWait_) : channel.read(into);
        if (askAgain)
            connection.requestWait.ended(got.outcome == ClientChannel::Read::Got);
        closed = got.outcome == ClientChannel::Read::Closed;
        if (got.outcome != ClientChannel::Read::Got)
            break;
        connection.heard = std::chrono::steady_clock::now();
        // A downloading client's next request, waited for, is its turn's work: it is handled in
        // full however long the wait took.
        if (askAgain)
            handlingEnds = std::max(handlingEnds, connection.heard + kHandlingTurn);
        const bool registered = context_.clients.contains(id);
        const auto done = handle(connection, std::span<const char>(buffer.data(), got.bytes), handlingEnds);
        handled = done.outcome;
        bytesHandled += static_cast<qint64>(done.bytes);
        if (handled == Handled::HeldForBacklog || handled == Handled::HeldForTurn || handled == Handled::HeldForWindow)
            connection.unhandled = QByteArray(buffer.data() + done.bytes, static_cast<qsizetype>(got.bytes - done.bytes));
        if (!registered && !context_.clients.contains(id)) {
            connection.unregisteredBytes += static_cast<qint64>(got.bytes);
            if (connection.unregisteredBytes > kUnregisteredBytes) {
                log(QStringLiteral("Drop from ") + peerAddressText(channel.peerAddress())
                    + QStringLiteral(": %1 KiB without a start code, connection closed").arg(connection.unregisteredBytes / 1024));
                channel.close();
                closed = true;
                break;
            }
        }
        if (handled != Handled::All)
            break;
        turnBytes += static_cast<qint64>(got.bytes);
        if (got.bytes == buffer.size()) {
            // The rest waits in the system; the read notifier, armed again below, brings the
            // connection back in the event loop's next round.
            if (turnBytes >= kTurnBytes)
                break;
            askAgain = false;
            continue;
        }
        // Less than a buffer was all there was, and the event loop tells when more comes. But a
        // client that downloads and has taken every reply sends its next request a round trip
        // later: sleeping until then and being woken for it would cost more than the chunk
        // itself. The other clients and the broadcasts wait for one turn at the most. While the
        // client's processor is taken, by this wait or by other programs, the wait runs out and
        // the gate closes: the server then sleeps until the request comes.
        const auto now = std::chrono::steady_clock::now();
        askAgain = session.downloading() && channel.bytesToWrite() == 0 && now < turnEnds && connection.requestWait.open(now);
        if (!askAgain)
            break;
    }
    channel.watchReading(connection.unhandled.isEmpty() && mayHear(channel));
    connection.reading = false;
    // A turn that found nothing yet keeps a fetching client on; one whose frames asked for no
    // chunk takes it off, as does a backlog it leaves unread: it is read again once it has
    // taken that, and fetches on from there.
    if (!session.downloading() || !mayHear(channel) || (bytesHandled > 0 && session.chunkRequests() == requestsBefore))
        noteFetching(id, false);
    else if (session.chunkRequests() > requestsBefore)
        noteFetching(id, true);
    if (closed || connection.endedWhileReading)
        ended(id);
    else if (handled == Handled::HeldForTurn || handled == Handled::HeldForWindow)
        resumeLater(connection, id, handled);
    // Broadcasts gathered during the turn go out before the next connection's turn.
    if (broadcastsPending_.load(std::memory_order_relaxed))
        flushBroadcasts();
    serveFetching(id);
}

void LinkServer::noteFetching(ConnectionId id, bool fetching)
{
    const auto it = std::ranges::find(fetching_, id);
    if (fetching && it == fetching_.end())
        fetching_.push_back(id);
    else if (!fetching && it != fetching_.end())
        fetching_.erase(it);
}

// Each fetching client but the one whose turn it was is read now: what it asked for since is
// answered after this turn, not after everyone's.
void LinkServer::serveFetching(ConnectionId after)
{
    // Most turns are the one fetching client's own, or have none to serve.
    if (servingFetching_ || fetching_.empty() || (fetching_.size() == 1 && fetching_.front() == after))
        return;
    servingFetching_ = true;
    const std::vector<ConnectionId> fetching = fetching_;
    for (const ConnectionId id : fetching) {
        if (id != after)
            received(id);
    }
    servingFetching_ = false;
}

void LinkServer::ended(ConnectionId id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    if (it->second->reading) {
        it->second->endedWhileReading = true;
        return;
    }
    if (it->second->session->downloading())
        context_.clients.abandonPause(id);
    noteFetching(id, false);
    connections_.erase(it);
    connectionCount_ = static_cast<int>(connections_.size());
    if (const auto removed = context_.clients.remove(id)) {
        log(QString());
        log(QStringLiteral("< Disconnection a Client >"));
        log(QStringLiteral("User: ") + removed->name);
    }
    // Only the end of the last connection, registered or not, shuts the server down.
    if (connections_.empty())
        lastClientGone();
}

void LinkServer::lastClientGone()
{
    if (context_.link1Open.exchange(false))
        platform::postWindowMessage(context_.mainWindow, WM_LINK1CLOSE);
    if (context_.link2Open.exchange(false))
        platform::postWindowMessage(context_.mainWindow, WM_LINK2CLOSE);
    if (context_.header.with([](const ServerHeader &h) { return h.instrumentsInUse(); }))
        platform::postWindowMessage(context_.mainWindow, WM_METERSCLOSE);
    emit lastConnectionGone();
}

void LinkServer::sendToClients(const QByteArray &frame)
{
    bool first = false;
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.size() + frame.size() > kPendingBroadcastLimit)
            return;
        first = pending_.isEmpty();
        pending_ += frame;
        broadcastsPending_.store(true, std::memory_order_relaxed);
    }
    // One flush for all that gathers until the server's thread gets to it: a send per client per
    // turn, not per frame.
    if (first)
        QMetaObject::invokeMethod(this, [this] { flushBroadcasts(); }, Qt::QueuedConnection);
}

void LinkServer::flushBroadcasts()
{
    QByteArray frames;
    {
        std::lock_guard lock(pendingMutex_);
        frames.swap(pending_);
        broadcastsPending_.store(false, std::memory_order_relaxed);
    }
    if (!frames.isEmpty())
        writeToClients(frames);
}

void LinkServer::writeToClients(const QByteArray &frames)
{
    for (const ConnectionId id : context_.clients.connections()) {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            continue;
        ClientChannel &channel = *it->second->channel;
        // A client in its own download pause is skipped, a failing client, one that leaves too
        // much unread, and one in the middle of its own download (past its pause's drop limit);
        // the others still get the frames.
        if (context_.clients.passBroadcast(id) == BroadcastGate::Drop)
            continue;
        if (mayBroadcastTo(channel) && !it->second->session->downloading())
            channel.write(frames);
    }
}

} // namespace merlo
