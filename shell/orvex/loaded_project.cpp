#include "shell/orvex/loaded_project.h"

#include <utility>

namespace orvex {

void LoadedProject::setImage(std::vector<uint8_t> image)
{
    image_ = std::move(image);
    screens_ = screen_model::ScreenIndex(image_);
}

LoadedProject &loadedProject()
{
    static LoadedProject project;
    return project;
}

} // namespace orvex
