// The registered clients of the server and their broadcast pauses, under one lock.
#pragma once

#include "comm_server/server_core/guarded.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace merlo {

// Each accepted connection gets a number of its own for the life of the process.
using ConnectionId = std::uint64_t;

struct ClientEntry {
    QString name;   // "Client-" + the entry's index at registration
    QString peerIp;
    quint16 peerPort = 0;
    QDateTime connectTime;
    ConnectionId connection = 0;
};

enum class BroadcastGate { Send, Drop };

class ClientTable {
public:
    // More dropped broadcasts than this end the pause of a download that never finishes.
    static constexpr int kDropLimit = 1000;

    // Appends an entry for a connection that has none and returns it; nothing when it has one.
    std::optional<ClientEntry> add(ConnectionId connection, const QString &peerIp, quint16 peerPort,
                                   const QDateTime &connectTime);
    // Removing moves the last entry into the removed one's place.
    std::optional<ClientEntry> remove(ConnectionId connection);
    bool contains(ConnectionId connection) const;
    // True when the table holds exactly one entry and it is this connection's.
    bool isSoleClient(ConnectionId connection) const;
    int size() const;
    std::vector<ClientEntry> entries() const;
    std::vector<ConnectionId> connections() const;

    // The entry a new-client message names, as it was registered; taken once.
    std::optional<ClientEntry> takeAnnouncement(ConnectionId connection);

    // Each client's broadcasts pause for its own download, so that no frame lands inside a file
    // it receives; the others' go on. A download's start sets that client's pause and keeps its
    // drop count: a client that starts again and again holds its own broadcasts back for no more
    // than the drop limit between two downloads that finished. A finished download clears the
    // pause and the count; one cut off in its middle clears the pause only.
    void beginPause(ConnectionId connection);
    void endPause(ConnectionId connection);
    void abandonPause(ConnectionId connection);
    // Counts a broadcast that arrives for the client during its pause; the one that passes the
    // drop limit ends the pause and is dropped too.
    BroadcastGate passBroadcast(ConnectionId connection);
    // The same for every client at once, under one lock: the clients a broadcast goes to, in the
    // table's order.
    std::vector<ConnectionId> passBroadcast();
    // Whether some client's download pause is on, or this client's.
    bool paused() const;
    bool paused(ConnectionId connection) const;
    int droppedCount(ConnectionId connection) const;

private:
    static constexpr std::size_t kAnnouncementLimit = 64;
    struct Pause {
        bool on = false;
        std::uint16_t dropped = 0;
    };
    static BroadcastGate pass(Pause &pause);
    struct State {
        std::vector<ClientEntry> entries;
        std::deque<ClientEntry> announcements;
        std::map<ConnectionId, Pause> pauses;   // of registered clients only
    };
    Guarded<State> state_;
};

} // namespace merlo
