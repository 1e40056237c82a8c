#include "comm_server/server_core/client_session.h"

#include "comm_server/server_core/server_context.h"

namespace merlo {

ClientSession::ClientSession(ServerContext &context, Peer peer, Send send, Log log)
    : context_(context), peer_(std::move(peer)), send_(std::move(send)), log_(std::move(log))
{
}

ClientSession::~ClientSession() = default;

void ClientSession::received(std::span<const uint8_t>) {}

} // namespace merlo
