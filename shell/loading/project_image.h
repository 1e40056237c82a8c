// The project image: GUI.bin with its first marker byte restored, then the built-in screens.
#pragma once

#include "platform/interface_language.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace project {

struct LoadError {
    std::string text;
};

// GUI.bin must hold at least one byte after its header and leave room for the built-in records
// within the image's capacity; anything else is refused before a byte is copied, with the reason
// in the language given.
std::expected<std::vector<uint8_t>, LoadError> AssembleProjectImage(std::span<const uint8_t> guiBin,
                                                                    std::span<const uint8_t> builtinRecords,
                                                                    platform::Language language);

} // namespace project
