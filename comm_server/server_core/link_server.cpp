#include "comm_server/server_core/link_server.h"

#include "comm_server/server_core/client_session.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_settings.h"
#include "platform/window_messages.h"

#include <QTcpSocket>
#include <QThread>

#include <array>
#include <cerrno>

#include <sys/socket.h>

namespace merlo {

struct LinkServer::Connection {
    QTcpSocket *socket = nullptr;
    std::unique_ptr<ClientSession> session;
    // A write flushed at once reports bytesWritten from inside the session's own handling: the
    // frames read then would be handled before the rest of the ones read before them.
    bool reading = false;
    // The connection ended while its frames were being handled (a flush that failed): the session
    // is removed once its handling has returned.
    bool endedWhileReading = false;
};

LinkServer::LinkServer(ServerContext &context, quint16 port, QObject *parent)
    : QObject(parent), context_(context), requestedPort_(port),
      peerCheck_([](const QHostAddress &peer) { return PeerPolicy::fromSetting(allowedPeersSetting()).accepts(peer); }),
      loopbackOnly_(PeerPolicy::fromSetting(allowedPeersSetting()).loopbackOnly()), server_(this)
{
    connect(&server_, &QTcpServer::newConnection, this, &LinkServer::accept);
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
    for (auto &[id, connection] : connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket->deleteLater();
    }
}

bool LinkServer::closeIfIdle()
{
    if (!connections_.empty())
        return false;
    server_.close();
    return true;
}

void LinkServer::accept()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        if (!peerCheck_(socket->peerAddress())) {
            refuse(socket);
            continue;
        }
        const ConnectionId id = nextId_++;
        // Frames are small and an operator waits for each: none waits for the one before to be
        // acknowledged.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What a client sends stays in the system's buffer while it does not read its replies, so
        // that it holds up its own sending and not the server's memory.
        socket->setReadBufferSize(kReadBufferBytes);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        const ClientSession::Peer peer{id, peerAddressText(socket->peerAddress()), socket->peerPort()};
        connection->session = std::make_unique<ClientSession>(
            context_, peer, [socket](const QByteArray &bytes) { writeNow(*socket, bytes); },
            [this](const QString &line) { emit logLine(line); });
        connection->session->setRetainedSaver(&saver_);
        connections_.emplace(id, std::move(connection));
        connectionCount_ = static_cast<int>(connections_.size());
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { received(id); });
        // A client held back by its backlog is read on as soon as it has taken some of it.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { received(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { ended(id); });
        if (socket->state() != QAbstractSocket::ConnectedState)
            ended(id);
        else if (socket->bytesAvailable() > 0)
            received(id);
    }
}

void LinkServer::refuse(QTcpSocket *socket)
{
    emit logLine(QString());
    emit logLine(QStringLiteral("< Refused a Client >"));
    emit logLine(QStringLiteral("IP Address: ") + peerAddressText(socket->peerAddress()));
    socket->abort();
    socket->deleteLater();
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
    QTcpSocket *socket = connection.socket;
    ClientSession &session = *connection.session;
    // A client that does not read what it asked for is not heard until it does: each request it
    // sends would only add to what waits for it.
    std::array<char, kReadBufferBytes> buffer;
    while (socket->bytesToWrite() < kBacklogLimit && socket->bytesAvailable() > 0) {
        const qint64 got = socket->read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (got <= 0)
            break;
        session.received(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(buffer.data()), static_cast<std::size_t>(got)));
        if (connection.endedWhileReading)
            break;
    }
    connection.reading = false;
    if (connection.endedWhileReading)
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
    it->second->socket->deleteLater();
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
        QTcpSocket *socket = it->second->socket;
        // A failing client is skipped, and so is one in the middle of its own download (another
        // client's download may have ended the shared pause); the others still get the frame.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kBacklogLimit
            && !it->second->session->downloading())
            writeNow(*socket, frame);
    }
}

// Written to the system at once rather than on a later turn of the event loop. With nothing
// queued before it the bytes go straight to the descriptor: the socket's own write path arms and
// disarms its write notifier for every reply, which costs the event loop three system calls and an
// extra turn per chunk. What the system does not take, and any failure, goes the socket's way, so
// that the order of the bytes holds and an error ends the connection as it always did (through
// disconnected, which the handling in flight defers).
void LinkServer::writeNow(QTcpSocket &socket, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    qsizetype sent = 0;
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const auto fd = static_cast<int>(socket.socketDescriptor());
        ssize_t put = 0;
        do {
            put = ::send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (put < 0 && errno == EINTR);
        if (put > 0)
            sent = put;
    }
    if (sent == bytes.size())
        return;
    socket.write(bytes.constData() + sent, bytes.size() - sent);
    socket.flush();
}

} // namespace merlo
