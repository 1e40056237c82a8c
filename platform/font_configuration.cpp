#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

namespace platform {

// FcInit keeps what it read as the current configuration, which Qt's font database then finds made;
// when it fails, Qt's own call tries again and reports as it always has.
FontConfigurationLoad::FontConfigurationLoad() : thread_([] { FcInit(); }) {}

FontConfigurationLoad::~FontConfigurationLoad() { wait(); }

void FontConfigurationLoad::wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace platform
