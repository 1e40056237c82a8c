// Orvex's side of Link1.Dat and Link2.Dat: its own layout, $8001 and the recent events.
#pragma once

#include <QString>

namespace orvex {

// Reads the file into word areas base .. base + 3. True when it loaded; $8001 is then 0 and the
// caller applies $8200 to the language menus. A missing or unreadable file adds a recent event,
// and the words read before the failure stay.
bool LoadRegisterDat(int base, const QString &fileName);

// Writes areas base .. base + 3 in Orvex's layout; the old file is replaced only by a complete new
// one. A failure adds a recent event.
bool SaveRegisterDat(int base, const QString &fileName);

} // namespace orvex
