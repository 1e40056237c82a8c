// The platform's sound call: a wave file played without waiting for it.
#pragma once

#include <QString>

namespace platform {

// No sound device is driven on this platform: each request is appended to
// <root>/run/sound.log, so that what would have sounded can be checked.
void playSoundAsync(const QString &waveFile);

} // namespace platform
