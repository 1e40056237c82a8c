#include "comm_server/server_core/link_server.h"

#include "comm_server/server_core/client_channel.h"
#include "comm_server/server_core/client_session.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_settings.h"
#include "platform/window_messages.h"

#include <QThread>

#include <array>
#include <chrono>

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
};

LinkServer::LinkServer(ServerContext &context, quint16 port, QObject *parent)
    : QObject(parent), context_(context), requestedPort_(port),
      peerCheck_([](const QHostAddress &peer) { return PeerPolicy::fromSetting(allowedPeersSetting()).accepts(peer); }),
      loopbackOnly_(PeerPolicy::fromSetting(allowedPeersSetting()).loopbackOnly()),
      // On a single processor the client could not run while the server waits for it.
      waitForRequests_(QThread::idealThreadCount() > 1), server_([this](qintptr descriptor) { accept(descriptor); }, this)
{
}

LinkServer::~LinkServer()
{
    stop();
}

bool LinkServer::listen()
{
    // With no other peer allowed, nothing but this machine can even reach the port.
    const QHostAddress address = loopbackOnly_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    if (!server_.listen(address, requestedPort_))
        return false;
    port_ = server_.serverPort();
    return true;
}

void LinkServer::stop()
{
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
    ++nextId_;
    ClientChannel *sending = channel.get();
    auto connection = std::make_unique<Connection>();
    const ClientSession::Peer peer{id, peerAddressText(channel->peerAddress()), channel->peerPort()};
    connection->channel = std::move(channel);
    connection->session = std::make_unique<ClientSession>(
        context_, peer, [sending](const QByteArray &bytes) { sending->write(bytes); },
        [this](const QString &line) { emit logLine(line); });
    connection->session->setRetainedSaver(&saver_);
    connections_.emplace(id, std::move(connection));
    connectionCount_ = static_cast<int>(connections_.size());
}

void LinkServer::refuse(const ClientChannel &channel)
{
    emit logLine(QString());
    emit logLine(QStringLiteral("< Refused a Client >"));
    emit logLine(QStringLiteral("IP Address: ") + peerAddressText(channel.peerAddress()));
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
    std::array<char, kReadBufferBytes> buffer;
    bool closed = false;
    bool askAgain = false;
    const auto turnEnds = std::chrono::steady_clock::now() + kDownloadTurn;
    while (channel.bytesToWrite() < kBacklogLimit) {
        const auto got = askAgain ? channel.readWithin(buffer, chunkRequestWait_) : channel.read(buffer);
        closed = got.outcome == ClientChannel::Read::Closed;
        if (got.outcome != ClientChannel::Read::Got)
            break;
        session.received(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(buffer.data()), got.bytes));
        if (connection.endedWhileReading)
            break;
        if (got.bytes == buffer.size()) {
            askAgain = false;
            continue;
        }
        // Less than a buffer was all there was, and the event loop tells when more comes. But a
        // client that downloads and has taken every reply sends its next request a round trip
        // later: sleeping until then and being woken for it would cost more than the chunk
        // itself. The other clients and the broadcasts wait for one turn at the most.
        askAgain = waitForRequests_ && session.downloading() && channel.bytesToWrite() == 0
                   && std::chrono::steady_clock::now() < turnEnds;
        if (!askAgain)
            break;
    }
    channel.watchReading(channel.bytesToWrite() < kBacklogLimit);
    connection.reading = false;
    if (closed || connection.endedWhileReading)
        ended(id);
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
    // A download cut off in its middle never ends the pause itself; the other clients' screens
    // would stand still until a thousand broadcasts were dropped.
    if (it->second->session->downloading())
        context_.clients.endPause();
    connections_.erase(it);
    connectionCount_ = static_cast<int>(connections_.size());
    if (const auto removed = context_.clients.remove(id)) {
        emit logLine(QString());
        emit logLine(QStringLiteral("< Disconnection a Client >"));
        emit logLine(QStringLiteral("User: ") + removed->name);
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
    if (QThread::currentThread() == thread())
        writeToClients(frame);
    else
        QMetaObject::invokeMethod(this, [this, frame] { writeToClients(frame); }, Qt::QueuedConnection);
}

void LinkServer::writeToClients(const QByteArray &frame)
{
    for (const ConnectionId id : context_.clients.connections()) {
        const auto it = connections_.find(id);
        if (it == connections_.end())
            continue;
        ClientChannel &channel = *it->second->channel;
        // A failing client is skipped, and so is one in the middle of its own download (another
        // client's download may have ended the shared pause); the others still get the frame.
        if (channel.isOpen() && channel.bytesToWrite() < kBacklogLimit && !it->second->session->downloading())
            channel.write(frame);
    }
}

} // namespace merlo
