/*
 * Keeps the list of registered clients, the queue of entries still to be announced and the pause
 * records, each method working in one step under one lock, so an answer fits a single moment but
 * may be out of date once returned. The connection number ties the three together. Adding a client
 * fills both list and queue; a pause needs a listed client, and its broadcasts are then counted
 * and dropped until the pause ends or the client is removed.
 */
#include "comm_server/server_core/client_table.h"

#include <algorithm>

namespace merlo {

namespace {

auto byConnection(ConnectionId connection)
{
    return [connection](const ClientEntry &e) { return e.connection == connection; };
}

} // namespace

std::optional<ClientEntry> ClientTable::add(ConnectionId connection, const QString &peerIp, quint16 peerPort,
                                            const QDateTime &connectTime)
{
    return state_.with([&](State &s) -> std::optional<ClientEntry> {
        if (std::ranges::any_of(s.entries, byConnection(connection)))
            return std::nullopt;
        // The number is the table's size before the insertion: with two entries present the new
        // one is Client-2. After a removal a number can come up again, so lookups go by
        // connection, not by name.
        ClientEntry entry{QStringLiteral("Client-") + QString::number(s.entries.size()), peerIp, peerPort,
                          connectTime, connection};
        s.entries.push_back(entry);
        // An announcement nobody takes would stay for good; with 64 waiting, the oldest gives way
        // to the new one.
        if (s.announcements.size() == kAnnouncementLimit)
            s.announcements.pop_front();
        s.announcements.push_back(entry);
        return entry;
    });
}

std::optional<ClientEntry> ClientTable::remove(ConnectionId connection)
{
    return state_.with([&](State &s) -> std::optional<ClientEntry> {
        const auto it = std::ranges::find_if(s.entries, byConnection(connection));
        if (it == s.entries.end())
            return std::nullopt;
        // Taken out first, since the next step overwrites its place with the last entry.
        ClientEntry removed = std::move(*it);
        *it = std::move(s.entries.back());
        s.entries.pop_back();
        // The pause goes with the client, but a waiting announcement stays and can still be taken
        // after the removal.
        s.pauses.erase(connection);
        return removed;
    });
}

bool ClientTable::contains(ConnectionId connection) const
{
    return state_.with([&](const State &s) { return std::ranges::any_of(s.entries, byConnection(connection)); });
}

bool ClientTable::isSoleClient(ConnectionId connection) const
{
    return state_.with(
        [&](const State &s) { return s.entries.size() == 1 && s.entries.front().connection == connection; });
}

int ClientTable::size() const
{
    return state_.with([](const State &s) { return static_cast<int>(s.entries.size()); });
}

std::vector<ClientEntry> ClientTable::entries() const
{
    return state_.with([](const State &s) { return s.entries; });
}

std::vector<ConnectionId> ClientTable::connections() const
{
    return state_.with([](const State &s) {
        std::vector<ConnectionId> ids;
        ids.reserve(s.entries.size());
        for (const ClientEntry &e : s.entries)
            ids.push_back(e.connection);
        return ids;
    });
}

std::optional<ClientEntry> ClientTable::takeAnnouncement(ConnectionId connection)
{
    return state_.with([&](State &s) -> std::optional<ClientEntry> {
        const auto it = std::ranges::find_if(s.announcements, byConnection(connection));
        if (it == s.announcements.end())
            return std::nullopt;
        ClientEntry entry = std::move(*it);
        s.announcements.erase(it);
        return entry;
    });
}

void ClientTable::beginPause(ConnectionId connection)
{
    state_.with([&](State &s) {
        // Indexing creates a record with a zero count or reuses the old one with its count; the
        // check keeps records from arising for connections already removed.
        if (std::ranges::any_of(s.entries, byConnection(connection)))
            s.pauses[connection].on = true;
    });
}

void ClientTable::endPause(ConnectionId connection)
{
    state_.with([&](State &s) {
        if (const auto it = s.pauses.find(connection); it != s.pauses.end())
            it->second = Pause{};
    });
}

void ClientTable::abandonPause(ConnectionId connection)
{
    state_.with([&](State &s) {
        if (const auto it = s.pauses.find(connection); it != s.pauses.end())
            it->second.on = false;
    });
}

// Drops 1 to 1000 leave the pause on; the next makes the count 1001, switches the pause off and is
// still dropped. The count stops there, so it cannot overflow its 16 bits, and a pause begun again
// at 1001 drops one broadcast and ends.
BroadcastGate ClientTable::pass(Pause &pause)
{
    if (!pause.on)
        return BroadcastGate::Send;
    if (pause.dropped <= kDropLimit)
        ++pause.dropped;
    if (pause.dropped > kDropLimit)
        pause.on = false;
    return BroadcastGate::Drop;
}

BroadcastGate ClientTable::passBroadcast(ConnectionId connection)
{
    return state_.with([&](State &s) {
        const auto it = s.pauses.find(connection);
        return it == s.pauses.end() ? BroadcastGate::Send : pass(it->second);
    });
}

// Each call counts one drop for every client whose pause is on, so frames written together after
// one call count as a single broadcast.
std::vector<ConnectionId> ClientTable::passBroadcast()
{
    return state_.with([](State &s) {
        std::vector<ConnectionId> to;
        to.reserve(s.entries.size());
        for (const ClientEntry &e : s.entries) {
            const auto it = s.pauses.find(e.connection);
            if (it == s.pauses.end() || pass(it->second) == BroadcastGate::Send)
                to.push_back(e.connection);
        }
        return to;
    });
}

bool ClientTable::paused() const
{
    // Records outlive their pauses to keep the count, so the flag decides, not whether the map is
    // empty.
    return state_.with([](const State &s) { return std::ranges::any_of(s.pauses, [](const auto &p) { return p.second.on; }); });
}

bool ClientTable::paused(ConnectionId connection) const
{
    return state_.with([&](const State &s) {
        const auto it = s.pauses.find(connection);
        return it != s.pauses.end() && it->second.on;
    });
}

int ClientTable::droppedCount(ConnectionId connection) const
{
    return state_.with([&](const State &s) {
        const auto it = s.pauses.find(connection);
        return it == s.pauses.end() ? 0 : static_cast<int>(it->second.dropped);
    });
}

} // namespace merlo
