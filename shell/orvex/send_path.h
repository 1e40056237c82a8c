// Orvex's one send path to the link server.
#pragma once

#include <cstdint>
#include <span>

namespace link_client {
class LinkClient;
}

namespace orvex {

// Writes an encoded link frame to the link while it is connected or, while a file transfer runs
// or queued frames still wait, queues it behind them. Without a link the frame goes nowhere.
// Main thread only, as every sender runs there.
void SendFrame(std::span<const uint8_t> frame);

// The link's Connected: senders that build a frame only while connected ask this first.
bool linkConnected();
// In panel and client mode an entry lives on the link server; while the link is down it would
// live only here, so the entry panels refuse it.
bool linkDownForEntries();

// Address + count of the last word block received (the recipe upload waits for it).
int32_t lastBlockEnd();
// A recipe upload sets it below its own end, so that only a block received later ends the wait.
void setLastBlockEnd(int32_t end);

// The main window's link client, or none; set while the main window lives.
void setLinkClient(link_client::LinkClient *client);

} // namespace orvex
