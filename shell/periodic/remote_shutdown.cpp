/*
 * Compares one internal register with the agreed shutdown value and consumes a match.
 */
#include "shell/periodic/remote_shutdown.h"

#include "shell/registers/system_registers.h"

namespace periodic {

bool RemoteShutdownDue(bool on, int value, registers::WordImage &words)
{
    if (!on)
        return false;
    const int wanted = value < 1 ? 1 : value;
    if (words.read(registers::kInternalArea, registers::kRemoteShutdown) != wanted)
        return false;
    // Clearing the register makes one request count once: the next call reads 0, which never
    // equals wanted.
    words.write(registers::kInternalArea, registers::kRemoteShutdown, 0);
    return true;
}

} // namespace periodic
