#include "comm_server/server_core/link_server.h"

#include "comm_server/server_core/link_connection.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_settings.h"
#include "platform/window_messages.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace merlo {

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
            dropSilentDownloads();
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

void LinkServer::setDownloadSilence(std::chrono::milliseconds time)
{
    downloadSilence_ = time;
    restartChecks();
}

void LinkServer::restartChecks()
{
    const auto shortest = std::min({registerTime_, stalledTime_, downloadSilence_});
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
    perAddress_.clear();
    connectionCount_ = 0;
    // Each connection closes as it goes, telling nobody.
}

bool LinkServer::closeIfIdle()
{
    if (context_.clients.size() > 0)
        return false;
    server_.close();
    closeStrangers();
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
    const QString address = addressKey(channel->peerAddress());
    if (!makeRoom(address)) {
        refuse(*channel);
        return;
    }
    channel->countBacklogIn(&backlogTotal_);
    ++nextId_;
    ClientChannel *sending = channel.get();
    auto connection = std::make_unique<Connection>(std::chrono::steady_clock::now());
    const ClientSession::Peer peer{id, peerAddressText(channel->peerAddress()), channel->peerPort()};
    connection->channel = std::move(channel);
    connection->address = address;
    ++perAddress_[address];
    connection->session = std::make_unique<ClientSession>(
        context_, peer, [sending](const QByteArray &bytes) { sending->write(bytes); },
        [this](const QString &line) { log(line); });
    connection->session->setRetainedSaver(&saver_);
    connections_.emplace(id, std::move(connection));
    connectionCount_ = static_cast<int>(connections_.size());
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
    // The replies to what one read brought go out together, in one system call. The replies
    // gathered count as a backlog while they wait: once the system took them, the handling goes
    // on, since nothing would bring the connection back for a backlog that is gone.
    HandledBytes done;
    for (;;) {
        connection.channel->gather();
        const HandledBytes piece = handleGathered(connection, bytes.subspan(done.bytes), until);
        connection.channel->send();
        done = {piece.outcome, done.bytes + piece.bytes};
        if (piece.outcome != Handled::HeldForBacklog || piece.bytes == 0 || !mayHear(*connection.channel))
            return done;
    }
}

LinkServer::HandledBytes LinkServer::handleGathered(Connection &connection, std::span<const char> bytes, std::chrono::steady_clock::time_point until)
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
        if (connection.session->windowPosts() - connection.postsAtTurnStart >= kWindowPostsPerTurn)
            return {Handled::HeldForTurn, at};
        if (++slices % kSlicesBetweenClockReadings == 0 && std::chrono::steady_clock::now() >= until)
            return {Handled::HeldForTurn, at};
        const std::size_t n = std::min<std::size_t>(kHandledSlice, bytes.size() - at);
        connection.session->received(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data() + at), n));
        at += n;
        if (connection.state.endedInTurn())
            return {Handled::Ended, at};
    }
    return {Handled::All, at};
}

// A connection whose turn ran out with bytes left, or that waits for the window, is not watched
// for reading, so that what it sends next waits behind them: the event loop brings it back after
// the others' turns, or a timer once the window may have caught up.
void LinkServer::resumeLater(Connection &connection, ConnectionId id, Handled why)
{
    const auto kind = why == Handled::HeldForWindow ? ConnectionState::Resume::AfterWindow : ConnectionState::Resume::AfterOthers;
    if (!connection.state.resumeDue(kind))
        return;
    const auto resume = [this, id, kind] {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            return;
        it->second->state.resumed(kind);
        received(id);
    };
    if (kind == ConnectionState::Resume::AfterWindow)
        QTimer::singleShot(kWindowWait, this, resume);
    else
        QMetaObject::invokeMethod(this, resume, Qt::QueuedConnection);
}

// One turn of a connection: what it left from its last turn, then what it sent since, until the
// turn is over, it must wait, or it has ended.
void LinkServer::received(ConnectionId id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    Connection &connection = *it->second;
    // A backlog sent while frames are handled must not start a turn inside that handling: the
    // frames read then would be handled before the rest of the ones read before them.
    if (!connection.state.beginTurn())
        return;
    const qint64 requestsBefore = connection.session->chunkRequests();
    connection.postsAtTurnStart = connection.session->windowPosts();
    Turn turn{std::chrono::steady_clock::now() + kHandlingTurn};
    handleHeld(connection, turn);
    // A start code may lie in what was held back: the connection is a client from there, whether
    // or not it sends more.
    noteRegistration(connection, id);
    if (turn.handled == Handled::All)
        readAndHandle(connection, id, turn);
    connection.channel->watchReading(connection.unhandled.isEmpty() && mayHear(*connection.channel));
    const bool endedInTurn = connection.state.endTurn();
    followTurn(connection, id, turn, requestsBefore);
    if (turn.closed || endedInTurn)
        ended(id);
    else if (turn.handled == Handled::HeldForTurn || turn.handled == Handled::HeldForWindow)
        resumeLater(connection, id, turn.handled);
    // Broadcasts gathered during the turn go out before the next connection's turn.
    if (broadcastsPending_.load(std::memory_order_relaxed))
        flushBroadcasts();
    serveFetching(id);
}

// Handled where it is held: a flood left over from turn to turn is not copied for each.
void LinkServer::handleHeld(Connection &connection, Turn &turn)
{
    if (connection.unhandled.isEmpty())
        return;
    const QByteArray held = connection.unhandled;
    const auto done = handle(connection, std::span<const char>(held).subspan(static_cast<std::size_t>(connection.unhandledAt)), turn.handlingEnds);
    turn.handled = done.outcome;
    turn.bytesHandled += static_cast<qint64>(done.bytes);
    connection.unhandledAt += static_cast<qsizetype>(done.bytes);
    if (connection.unhandledAt == connection.unhandled.size()) {
        connection.unhandled.clear();
        connection.unhandledAt = 0;
    }
}

// A client that does not read what it asked for is not heard until it does: each request it
// sends would only add to what waits for it.
void LinkServer::readAndHandle(Connection &connection, ConnectionId id, Turn &turn)
{
    ClientChannel &channel = *connection.channel;
    std::array<char, kReadBufferBytes> buffer;
    bool askAgain = false;
    const auto turnEnds = std::chrono::steady_clock::now() + kDownloadTurn;
    qint64 turnBytes = 0;
    while (!connection.state.endedInTurn() && mayHear(channel)) {
        // Before its start code a connection is read no further than it may send: one byte past
        // that closes it, and what it sent past that is never parsed.
        std::span<char> into(buffer);
        const bool stranger = !connection.state.isClient();
        if (stranger)
            into = into.first(static_cast<std::size_t>(std::clamp<qint64>(kUnregisteredBytes + 1 - connection.state.strangerBytes(), 1, kReadBufferBytes)));
        const auto got = askAgain ? channel.readWithin(into, chunkRequestWait_) : channel.read(into);
        if (askAgain)
            connection.requestWait.ended(got.outcome == ClientChannel::Read::Got);
        turn.closed = got.outcome == ClientChannel::Read::Closed;
        if (got.outcome != ClientChannel::Read::Got)
            return;
        const auto heard = std::chrono::steady_clock::now();
        connection.state.heard(heard);
        // A downloading client's next request, waited for, is its turn's work: it is handled in
        // full however long the wait took.
        if (askAgain)
            turn.handlingEnds = std::max(turn.handlingEnds, heard + kHandlingTurn);
        const auto done = handle(connection, std::span<const char>(buffer.data(), got.bytes), turn.handlingEnds);
        turn.handled = done.outcome;
        turn.bytesHandled += static_cast<qint64>(done.bytes);
        if (done.outcome == Handled::HeldForBacklog || done.outcome == Handled::HeldForTurn || done.outcome == Handled::HeldForWindow)
            connection.unhandled = QByteArray(buffer.data() + done.bytes, static_cast<qsizetype>(got.bytes - done.bytes));
        noteRegistration(connection, id);
        if (stranger && !connection.state.isClient()) {
            connection.state.strangerRead(static_cast<qint64>(got.bytes));
            if (connection.state.strangerBytes() > kUnregisteredBytes) {
                log(QStringLiteral("Drop from ") + peerAddressText(channel.peerAddress())
                    + QStringLiteral(": %1 KiB without a start code, connection closed").arg(connection.state.strangerBytes() / 1024));
                channel.close();
                turn.closed = true;
                return;
            }
        }
        if (turn.handled != Handled::All)
            return;
        turnBytes += static_cast<qint64>(got.bytes);
        if (got.bytes == buffer.size()) {
            // The rest waits in the system; the read notifier, armed again after the turn, brings
            // the connection back in the event loop's next round.
            if (turnBytes >= kTurnBytes)
                return;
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
        askAgain = connection.session->downloading() && channel.bytesToWrite() == 0 && now < turnEnds && connection.requestWait.open(now);
        if (!askAgain)
            return;
    }
}

void LinkServer::noteRegistration(Connection &connection, ConnectionId id)
{
    if (!connection.state.isClient() && context_.clients.contains(id) && connection.state.registered(std::chrono::steady_clock::now()))
        life_.clientRegistered();
}

// A turn that found nothing yet keeps a fetching client on; one whose frames asked for no chunk
// takes it off, as does a backlog it leaves unread: it is read again once it has taken that, and
// fetches on from there.
void LinkServer::followTurn(Connection &connection, ConnectionId id, const Turn &turn, qint64 requestsBefore)
{
    const ClientSession &session = *connection.session;
    connection.state.followDownloads(connection.downloads(), std::chrono::steady_clock::now());
    if (!session.downloading() || !mayHear(*connection.channel) || (turn.bytesHandled > 0 && session.chunkRequests() == requestsBefore))
        noteFetching(id, false);
    else if (session.chunkRequests() > requestsBefore)
        noteFetching(id, true);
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
    if (!it->second->state.end())
        return;
    if (it->second->session->downloading())
        context_.clients.abandonPause(id);
    noteFetching(id, false);
    if (const auto counted = perAddress_.find(it->second->address); counted != perAddress_.end() && --counted->second <= 0)
        perAddress_.erase(counted);
    connections_.erase(it);
    connectionCount_ = static_cast<int>(connections_.size());
    const auto removed = context_.clients.remove(id);
    if (removed) {
        log(QString());
        log(QStringLiteral("< Disconnection a Client >"));
        log(QStringLiteral("User: ") + removed->name);
    }
    const auto was = removed ? ConnectionState::Standing::Client : ConnectionState::Standing::Stranger;
    if (life_.connectionEnded(was, context_.clients.size(), connections_.size()))
        runLastClientSteps();
}

// The strangers are closed with the last client: a connection that never registered is no
// client, and would otherwise keep the links and instruments open until it was dropped.
void LinkServer::runLastClientSteps()
{
    if (context_.link1Open.exchange(false))
        platform::postWindowMessage(context_.mainWindow, WM_LINK1CLOSE);
    if (context_.link2Open.exchange(false))
        platform::postWindowMessage(context_.mainWindow, WM_LINK2CLOSE);
    if (context_.header.with([](const ServerHeader &h) { return h.instrumentsInUse(); }))
        platform::postWindowMessage(context_.mainWindow, WM_METERSCLOSE);
    closeStrangers(std::chrono::steady_clock::now() - strangerGrace_);
    emit lastClientGone();
}

void LinkServer::sendToClients(std::span<const char> frame)
{
    bool first = false;
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.size() + static_cast<qsizetype>(frame.size()) > kPendingBroadcastLimit)
            return;
        first = pending_.isEmpty();
        pending_.append(frame.data(), static_cast<qsizetype>(frame.size()));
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
    // A client in its own download pause is passed over, a failing client, one that leaves too
    // much unread, and one in the middle of its own download (past its pause's drop limit); the
    // others still get the frames.
    for (const ConnectionId id : context_.clients.passBroadcast()) {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            continue;
        ClientChannel &channel = *it->second->channel;
        if (mayBroadcastTo(channel) && !it->second->session->downloading())
            channel.write(frames);
    }
}

} // namespace merlo
