// Whether a processor is free now: the two ends of a download ask their sockets again before they
// sleep only then, since on a busy machine the wait takes the processor the other end needs.
#pragma once

namespace platform {

// True while the machine has more than one processor and the load of the last minute leaves at
// least one of them free. Read from the system at most once a second; safe from any thread.
bool processorLikelyFree();

} // namespace platform
