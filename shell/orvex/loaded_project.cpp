#include "shell/orvex/loaded_project.h"

#include <utility>

namespace orvex {

void LoadedProject::setImage(std::vector<uint8_t> image)
{
    image_ = std::move(image);
    screens_ = screen_model::ScreenIndex(image_);
    decodeSettings_ = screen_model::SettingsFromHeader(image_);
}

LoadedProject &loadedProject()
{
    static LoadedProject project;
    return project;
}

} // namespace orvex
