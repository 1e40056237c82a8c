// What a connection is to the link server, and the rule by which the clients among them keep the
// server alive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace merlo {

using SteadyTime = std::chrono::steady_clock::time_point;

// A connection is a stranger until its start code registers it, then a client for good; a
// client downloads from its start code to its transfer's end. Apart from that it is waiting for
// a turn or in one, and a turn may learn that the connection ended: it goes once the turn is over.
class ConnectionState {
public:
    enum class Standing : uint8_t { Stranger, Client };
    enum class Turn : uint8_t { Waiting, Handling, EndedInTurn };
    // Why a turn of its own is on its way: after the others' turns, or once the window may have
    // caught up. At most one of each at a time, or each drained backlog meanwhile would add a
    // turn a round for good.
    enum class Resume : uint8_t { AfterOthers, AfterWindow };

    explicit ConnectionState(SteadyTime accepted) : accepted_(accepted), heard_(accepted) {}

    Standing standing() const { return standing_; }
    bool isClient() const { return standing_ == Standing::Client; }
    // Stranger -> Client; true the once it moves.
    bool registered(SteadyTime now);

    // A stranger's bytes read so far; a client's are not counted.
    void strangerRead(std::int64_t bytes);
    std::int64_t strangerBytes() const { return strangerBytes_; }

    // Waiting -> Handling; false when the connection is already in its turn (or ended in it).
    bool beginTurn();
    // Handling -> Waiting; true when the connection ended meanwhile and must go now.
    bool endTurn();
    // The connection has ended: true when it may go now, false when it goes at its turn's end.
    bool end();
    bool inTurn() const { return turn_ != Turn::Waiting; }
    bool endedInTurn() const { return turn_ == Turn::EndedInTurn; }

    // False when a resume of that kind is already on its way.
    bool resumeDue(Resume why);
    void resumed(Resume why);

    SteadyTime accepted() const { return accepted_; }
    // When the client last sent bytes.
    void heard(SteadyTime now) { heard_ = now; }
    SteadyTime lastHeard() const { return heard_; }

    // Where the session's downloads stand after a turn: whether one is on, the chunk requests
    // and the finished downloads so far.
    struct Downloads {
        bool on = false;
        std::int64_t requests = 0;
        std::int64_t finished = 0;
    };
    // A download that has begun or asked for a chunk since the last call counts as asking now.
    void followDownloads(Downloads now, SteadyTime at);
    bool downloading() const { return downloads_.on; }
    // Whether its download is on and has asked for nothing since before the time.
    bool downloadSilentSince(SteadyTime before) const { return downloads_.on && asked_ < before; }
    SteadyTime lastAsked() const { return asked_; }
    // Whether it has taken every byte of a whole project: a client that reads, not one that only
    // holds a connection.
    bool hasRead() const { return downloads_.finished > 0; }

    // Whether what waits for it stays unread: since when, or nothing while it reads.
    void backlogFull(bool full, SteadyTime now);
    std::optional<SteadyTime> stalledSince() const { return stalledSince_; }

private:
    Standing standing_ = Standing::Stranger;
    Turn turn_ = Turn::Waiting;
    bool resumeAfterOthers_ = false;
    bool resumeAfterWindow_ = false;
    Downloads downloads_;
    std::int64_t strangerBytes_ = 0;
    SteadyTime accepted_;
    SteadyTime heard_;
    SteadyTime asked_{};
    std::optional<SteadyTime> stalledSince_;
};

// The server ends about a second after its last client has gone; strangers keep it no longer than
// that. A stranger's end shuts it down only when the server has had no client yet and nobody is
// left, as a peer that connects and leaves before the first client always did.
class ServerLife {
public:
    // A client has registered: a shut-down begun is off, and the next one waits for its end.
    void clientRegistered()
    {
        ending_ = false;
        served_ = true;
    }
    // A connection has gone, with this many clients and connections left: true when the
    // last-client steps are due now. They run once until a client registers again, so a stranger
    // that connects again and again cannot put the end off.
    bool connectionEnded(ConnectionState::Standing was, int clientsLeft, std::size_t connectionsLeft);
    // The last-client steps ran and no client has registered since.
    bool ending() const { return ending_; }

private:
    bool ending_ = false;
    bool served_ = false;
};

} // namespace merlo
