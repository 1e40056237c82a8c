/*
 * Forwards frames, the connected state and the last block end to one registered link client, kept
 * as a plain pointer that is not owned here. While none is registered, sending does nothing and
 * the questions answer false or 0.
 */
#include "shell/orvex/send_path.h"

#include "shell/link_client/link_client.h"
#include "shell/orvex/orvex_globals.h"

namespace orvex {

namespace {

link_client::LinkClient *&theClient()
{
    static link_client::LinkClient *client = nullptr;
    return client;
}

} // namespace

void SendFrame(std::span<const uint8_t> frame)
{
    if (link_client::LinkClient *client = theClient())
        client->SendFrame(frame);
}

bool linkConnected()
{
    const link_client::LinkClient *client = theClient();
    return client && client->connected();
}

bool linkDownForEntries()
{
    // Simulation mode has no link to wait for, so it never counts as down.
    return globals().mode() != StartMode::Simulation && !linkConnected();
}

int32_t lastBlockEnd()
{
    const link_client::LinkClient *client = theClient();
    return client ? client->lastBlockEnd() : 0;
}

void setLastBlockEnd(int32_t end)
{
    if (link_client::LinkClient *client = theClient())
        client->setLastBlockEnd(end);
}

void setLinkClient(link_client::LinkClient *client) { theClient() = client; }

} // namespace orvex
