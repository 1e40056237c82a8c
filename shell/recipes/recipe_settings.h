// Extend.bin past its record-buffer entries: the recipe settings and the frame that carries them,
// with the station read list, to the link server.
#pragma once

#include "shell/link_frames/frames.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace recipes {

inline constexpr size_t kExtendSettingsOffset = 192;
inline constexpr size_t kExtendSize = 508;   // 192 + 316 bytes that the frame carries

struct RecipeSettings {
    uint8_t on = 0;                  // nonzero: the project uses recipes
    uint8_t mode = 0;                // low nibble 2: download the current recipe after each load
    uint16_t wordsPerRecipe = 0;
    uint16_t recipeCount = 0;
    uint16_t width = 0;              // 2 or more: two registers per value
    uint8_t downloadAllowed = 0;
    uint8_t uploadAllowed = 0;
    uint16_t downloadAddress = 0;    // word area 0
    uint16_t uploadAddress = 0;      // word area 0

    bool recipesOn() const { return on != 0; }
    bool downloadAfterLoad() const { return (mode & 0x0F) == 2 && downloadAllowed != 0; }
    // n of the store: the words of one recipe in word area 7 and from $6001.
    int registersPerRecipe() const { return width < 2 ? wordsPerRecipe : 2 * wordsPerRecipe; }
    bool operator==(const RecipeSettings &) const = default;
};

struct ExtendSettings {
    RecipeSettings recipe;
    link_frames::MsgExtendSettings frame;   // bytes 192..507 as they stand
};

struct ExtendError {
    size_t offset = 0;
    std::string text;
};

// A file shorter than 508 bytes is refused whole: half a station list would reach the server as
// zeros, and settings taken from a damaged file would drive downloads to the PLC.
std::expected<ExtendSettings, ExtendError> ParseExtendSettings(std::span<const uint8_t> bytes);

} // namespace recipes
