// An entry the link server cannot get is refused with its reason, not drawn as if the PLC had it.
#pragma once

class QWidget;

namespace orvex {

// Tells the operator that the entry was not taken because the link to the server is down.
void TellEntryNeedsTheLink(QWidget *parent, bool chinese);

} // namespace orvex
