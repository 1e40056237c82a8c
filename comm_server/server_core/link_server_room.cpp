// Which connections the link server lets go, and when: strangers that do not register, clients
// that read nothing, and at the connection limit whoever may best make room for a newcomer.
#include "comm_server/server_core/link_connection.h"
#include "comm_server/server_core/peer_policy.h"
#include "comm_server/server_core/server_context.h"

#include <optional>
#include <utility>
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

QString addressKey(const QHostAddress &peer)
{
    const QString text = peerAddressText(peer);
    return QHostAddress(text).isLoopback() ? QStringLiteral("loopback") : text;
}

namespace {

// How readily a connection makes room for a newcomer, the likeliest first; nothing for one that
// keeps its place. Within a rank, the one that waited or kept silent longest goes.
enum class Rank : uint8_t {
    Stranger,              // never registered
    NeitherReadsNorAsks,   // a download that asks for nothing, or a backlog that stays unread
    SilentNonReader,       // silent past the idle time, never took a whole project
    Silent,                // silent past the idle time
};

struct Candidate {
    Rank rank;
    SteadyTime since;
};

struct RoomTimes {
    SteadyTime askedBefore;
    SteadyTime heardBefore;
};

std::optional<Candidate> candidate(const ConnectionState &c, RoomTimes times)
{
    if (c.inTurn())
        return std::nullopt;
    if (!c.isClient())
        return Candidate{Rank::Stranger, c.accepted()};
    if (c.downloadSilentSince(times.askedBefore))
        return Candidate{Rank::NeitherReadsNorAsks, c.lastAsked()};
    if (c.stalledSince())
        return Candidate{Rank::NeitherReadsNorAsks, *c.stalledSince()};
    if (c.downloading() || c.lastHeard() >= times.heardBefore)
        return std::nullopt;
    return Candidate{c.hasRead() ? Rank::Silent : Rank::SilentNonReader, c.lastHeard()};
}

QString roomReason(Rank rank, SteadyTime since, SteadyTime now)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
    switch (rank) {
    case Rank::Stranger: return QStringLiteral("unregistered connection closed to make room for a new one");
    case Rank::NeitherReadsNorAsks:
        return QStringLiteral("client that neither reads nor asks for %1 s closed to make room for a new one").arg(seconds);
    case Rank::SilentNonReader:
    case Rank::Silent: break;
    }
    return QStringLiteral("client silent for %1 s closed to make room for a new one").arg(seconds);
}

} // namespace

// At the connection limit, or at its address's, a connection that may go makes room for the
// newcomer; false when none may, and the newcomer is refused.
bool LinkServer::makeRoom(const QString &address)
{
    if (const auto it = perAddress_.find(address); it != perAddress_.end() && it->second >= addressLimit_) {
        if (!makeRoomAmong(&address))
            return false;
    }
    return static_cast<int>(connections_.size()) < connectionLimit_ || makeRoomAmong(nullptr);
}

// Among the connections of one address, or all.
bool LinkServer::makeRoomAmong(const QString *address)
{
    const auto now = std::chrono::steady_clock::now();
    const RoomTimes times{now - askedNothing_, now - idleTime_};
    std::optional<std::pair<ConnectionId, Candidate>> best;
    for (const auto &[id, connection] : connections_) {
        if (address != nullptr && connection->address != *address)
            continue;
        const auto c = candidate(connection->state, times);
        if (c && (!best || c->rank < best->second.rank || (c->rank == best->second.rank && c->since < best->second.since)))
            best = std::pair{id, *c};
    }
    if (!best)
        return false;
    // The last client is not closed for the new one: its end would shut the server down.
    if (best->second.rank != Rank::Stranger && context_.clients.size() <= 1)
        return false;
    drop(best->first, roomReason(best->second.rank, best->second.since, now));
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

void LinkServer::dropSilentDownloads()
{
    const auto before = std::chrono::steady_clock::now() - downloadSilence_;
    std::vector<ConnectionId> silent;
    for (const auto &[id, connection] : connections_) {
        // Requests held back while it has not taken its replies are asking: its backlog decides.
        if (connection->state.downloadSilentSince(before) && !connection->state.inTurn() && connection->unhandled.isEmpty())
            silent.push_back(id);
    }
    for (const ConnectionId id : silent)
        drop(id, QStringLiteral("its download asked for nothing for %1 s, connection closed")
                     .arg(std::chrono::duration<double>(downloadSilence_).count()));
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
