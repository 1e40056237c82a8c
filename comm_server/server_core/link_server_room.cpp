// Which connections the link server lets go, and when: strangers that do not register, clients
// that read nothing, and at the connection limit whoever may best make room for a newcomer.
#include "comm_server/server_core/link_connection.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"

#include <vector>

namespace merlo {

void LinkServer::drop(ConnectionId id, const QString &why)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    log(QStringLiteral("Drop from ") + peerAddressText(it->second->channel->peerAddress()) + QStringLiteral(": ") + why);
    it->second->channel->close();
    ended(id);
}

void LinkServer::closeStrangers(std::optional<SteadyTime> acceptedBefore)
{
    std::vector<ConnectionId> strangers;
    for (const auto &[id, connection] : connections_) {
        if (!connection->state.isClient() && (!acceptedBefore || connection->state.accepted() < *acceptedBefore))
            strangers.push_back(id);
    }
    for (const ConnectionId id : strangers)
        drop(id, QStringLiteral("no client is left, unregistered connection closed"));
}

// At the connection limit the unregistered connection that has waited longest goes, so that a
// client can always come in; false when every connection is a registered client's.
bool LinkServer::makeRoom()
{
    if (static_cast<int>(connections_.size()) < connectionLimit_)
        return true;
    auto oldest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const ConnectionState &c = it->second->state;
        if (!c.inTurn() && !c.isClient() && (oldest == connections_.end() || c.accepted() < oldest->second->state.accepted()))
            oldest = it;
    }
    if (oldest != connections_.end()) {
        drop(oldest->first, QStringLiteral("unregistered connection closed to make room for a new one"));
        return true;
    }
    // Registered clients that send nothing would otherwise lock every new client out for good.
    // The last connection is not closed for the new one: its end would shut the server down.
    const auto now = std::chrono::steady_clock::now();
    const auto before = now - idleTime_;
    for (auto it = connections_.begin(); connections_.size() > 1 && it != connections_.end(); ++it) {
        const ConnectionState &c = it->second->state;
        if (!c.inTurn() && !c.downloading() && c.lastHeard() < before
            && (oldest == connections_.end() || c.lastHeard() < oldest->second->state.lastHeard()))
            oldest = it;
    }
    if (oldest == connections_.end())
        return false;
    drop(oldest->first, QStringLiteral("client silent for %1 s closed to make room for a new one")
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(now - oldest->second->state.lastHeard()).count()));
    return true;
}

void LinkServer::dropUnregistered()
{
    const auto before = std::chrono::steady_clock::now() - registerTime_;
    std::vector<ConnectionId> idle;
    for (const auto &[id, connection] : connections_) {
        const ConnectionState &c = connection->state;
        if (c.accepted() < before && !c.inTurn() && !c.isClient())
            idle.push_back(id);
    }
    for (const ConnectionId id : idle)
        drop(id, QStringLiteral("no start code within %1 s").arg(std::chrono::duration<double>(registerTime_).count()));
}

void LinkServer::dropStalled()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<ConnectionId> stalled;
    for (const auto &[id, connection] : connections_) {
        ConnectionState &c = connection->state;
        if (c.inTurn())
            continue;
        c.backlogFull(!mayHear(*connection->channel), now);
        if (c.stalledSince() && now - *c.stalledSince() >= stalledTime_)
            stalled.push_back(id);
    }
    for (const ConnectionId id : stalled)
        drop(id, QStringLiteral("reads nothing of what waits for it for %1 s, connection closed")
                     .arg(std::chrono::duration<double>(stalledTime_).count()));
}

} // namespace merlo
