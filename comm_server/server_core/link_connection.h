// One accepted connection as the link server holds it: its channel, its session and its state.
#pragma once

#include "comm_server/server_core/client_channel.h"
#include "comm_server/server_core/client_session.h"
#include "comm_server/server_core/connection_state.h"
#include "comm_server/server_core/link_server.h"
#include "platform/spin_gate.h"

#include <QByteArray>
#include <QThread>

#include <memory>

namespace merlo {

struct LinkServer::Connection {
    explicit Connection(SteadyTime accepted) : state(accepted) {}

    std::unique_ptr<ClientChannel> channel;
    std::unique_ptr<ClientSession> session;   // sends through channel, so goes first
    ConnectionState state;
    // Whose connections it counts among (addressKey).
    QString address;
    // Bytes read but not yet handled, from unhandledAt on: held while the client's replies wait
    // to be read, or until its next turn.
    QByteArray unhandled;
    qsizetype unhandledAt = 0;
    // The session's window posts when its turn began.
    qint64 postsAtTurnStart = 0;
    // Whether asking this client again for its next chunk request pays, by how the last waits
    // ended.
    platform::SpinGate requestWait{QThread::idealThreadCount(), LinkServer::kRequestWaitProbe};

    ConnectionState::Downloads downloads() const
    {
        return {session->downloading(), session->chunkRequests(), session->downloadsFinished()};
    }
};

// The address a connection counts for: every loopback address is the one machine.
QString addressKey(const QHostAddress &peer);

} // namespace merlo
