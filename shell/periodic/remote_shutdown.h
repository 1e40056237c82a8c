// Orvex closing itself when a PLC or macro writes the agreed value into $8255.
#pragma once

#include "shell/registers/register_images.h"

namespace periodic {

// True when the remote shutdown is on and $8255 holds its value; $8255 is then reset to 0.
// $8255 is 0 at start, so a value below 1 is taken as 1: Orvex never closes at its first tick.
bool RemoteShutdownDue(bool on, int value, registers::WordImage &words);

} // namespace periodic
