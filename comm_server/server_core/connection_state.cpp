/*
 * Tracks one connection's standing, turn, pending resumes and download progress, and decides when
 * the server's last-client steps are due. Nothing here closes or schedules anything: the returned
 * answers tell the caller whether to act.
 */
#include "comm_server/server_core/connection_state.h"

namespace merlo {

bool ConnectionState::registered(SteadyTime now)
{
    if (standing_ == Standing::Client)
        return false;
    standing_ = Standing::Client;
    heard_ = now;
    return true;
}

void ConnectionState::strangerRead(std::int64_t bytes)
{
    if (standing_ == Standing::Stranger)
        strangerBytes_ += bytes;
}

bool ConnectionState::beginTurn()
{
    if (turn_ != Turn::Waiting)
        return false;
    turn_ = Turn::Handling;
    return true;
}

bool ConnectionState::endTurn()
{
    const bool ended = turn_ == Turn::EndedInTurn;
    turn_ = Turn::Waiting;
    return ended;
}

// During a turn the caller must keep the connection, which the turn still uses; endTurn then
// reports the end and the caller asks again.
bool ConnectionState::end()
{
    if (turn_ == Turn::Waiting)
        return true;
    turn_ = Turn::EndedInTurn;
    return false;
}

bool ConnectionState::resumeDue(Resume why)
{
    bool &due = why == Resume::AfterWindow ? resumeAfterWindow_ : resumeAfterOthers_;
    if (due)
        return false;
    due = true;
    return true;
}

void ConnectionState::resumed(Resume why)
{
    (why == Resume::AfterWindow ? resumeAfterWindow_ : resumeAfterOthers_) = false;
}

void ConnectionState::followDownloads(Downloads now, SteadyTime at)
{
    // Compared before the old figures are replaced. The finished count catches one download ending
    // and another beginning between two calls that both see one on.
    if (now.on && (!downloads_.on || now.requests != downloads_.requests || now.finished != downloads_.finished))
        asked_ = at;
    downloads_ = now;
}

void ConnectionState::backlogFull(bool full, SteadyTime now)
{
    // Only the first full report sets the time, so repeated ones do not restart the stall.
    if (!full)
        stalledSince_.reset();
    else if (!stalledSince_)
        stalledSince_ = now;
}

// Once a client has registered, a leaving stranger no longer starts the ending, even as the last
// connection.
bool ServerLife::connectionEnded(ConnectionState::Standing was, int clientsLeft, std::size_t connectionsLeft)
{
    if (ending_ || clientsLeft > 0)
        return false;
    const bool lastClient = was == ConnectionState::Standing::Client;
    const bool lastStrangerBeforeAnyClient = !served_ && connectionsLeft == 0;
    if (!lastClient && !lastStrangerBeforeAnyClient)
        return false;
    ending_ = true;
    return true;
}

} // namespace merlo
