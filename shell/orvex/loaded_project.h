// The project Orvex has loaded: the project image and its header, replaced at every load.
#pragma once

#include "shell/project/project_header.h"

#include <cstdint>
#include <vector>

namespace orvex {

struct LoadedProject {
    // GUI.bin followed by the built-in screen records; at most project::kProjectImageCapacity bytes.
    std::vector<uint8_t> image;
    project::ProjectHeader header;
    bool loaded = false;
};

LoadedProject &loadedProject();

} // namespace orvex
