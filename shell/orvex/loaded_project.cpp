/*
 * Takes over a project image and derives the screen index and decoded tables from it.
 */
#include "shell/orvex/loaded_project.h"

#include "shell/orvex/project_load.h"

#include <utility>

namespace orvex {

void LoadedProject::setImage(std::vector<uint8_t> image)
{
    image_ = std::move(image);
    // Reads the member, since the parameter has been moved from; the tables need this index first.
    screens_ = screen_model::ScreenIndex(image_);
    tables_ = screen_model::ScreenTables(image_, screens_, screen_model::SettingsFromHeader(image_));
}

LoadedProject &loadedProject()
{
    return currentLoad().project;
}

} // namespace orvex
