// Whether the link client is connected to the link server: senders test it before they build a
// frame. The link client sets it; everything else only reads it.
#pragma once

namespace orvex {

bool LinkConnected();
void SetLinkConnected(bool connected);

} // namespace orvex
