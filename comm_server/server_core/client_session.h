// One client's connection: what the server does with each frame the client sends, and the
// project download it answers with. No sockets here: bytes in, bytes out through a callback.
#pragma once

#include "comm_server/server_core/client_table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace merlo {

struct ServerContext;

class ClientSession {
public:
    struct Peer {
        ConnectionId id = 0;
        QString ip;
        quint16 port = 0;
    };
    using Send = std::function<void(const QByteArray &)>;
    using Log = std::function<void(const QString &)>;

    ClientSession(ServerContext &context, Peer peer, Send send, Log log);
    ~ClientSession();

    void received(std::span<const uint8_t> bytes);

private:
    ServerContext &context_;
    Peer peer_;
    Send send_;
    Log log_;
};

} // namespace merlo
