// Waiting on the main thread while the windows stay responsive.
#pragma once

namespace platform {

// Processes pending events until at least this many milliseconds have passed.
void delayWithMessages(int milliseconds);

} // namespace platform
