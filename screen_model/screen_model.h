// The decoded current screen and DecodeScreen, which fills it from the project image.
#pragma once

#include "screen_model/element_table.h"
#include "screen_model/screen_index.h"
#include "screen_model/short_string.h"
#include "screen_model/text_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace screen_model {

// What the screen runtime reads of the shown screen. About 280 KB: keep it off the stack.
struct ScreenModel {
    screen_model::ElementTable ElementTable;
    screen_model::TextTable TextTable;
    std::array<ShortString<20>, 256> ScreenStrings{};
    std::array<uint8_t, 40> ScreenKeyTable{};
    // The slot counters end where the last decode left them; the screen window then uses
    // CurrentSlot for the element it is working on.
    int CurrentSlot = 0;
    int ListSlot = kFirstListSlot;
    // Per slot, the highest entry of its text region the last decode wrote (regions hold at
    // most 200): the next decode clears only those, since nothing else writes the text table.
    std::array<uint8_t, kSlotCount> TextEntriesWritten{};
};

// The instance Orvex shows; tests and tools make their own.
ScreenModel &OrvexScreenModel();

// The parts of the loaded project header that element records depend on.
struct DecodeSettings {
    uint8_t ExtraLanguages = 0;                 // 0..2: records carry lang-3 and lang-4 lines
    std::array<int32_t, 15> CharWidths{};       // of the project's font steps
};

// Reads header bytes 36 and 102 of a loaded image (zeros for an image shorter than its header).
DecodeSettings SettingsFromHeader(std::span<const uint8_t> image);

enum class DecodeFault {
    ScreenNotFound,        // no record of the screen: the model is unchanged
    ScreenHeadCutShort,    // the image ends inside the record's head: the model is unchanged
    ElementCutShort,       // the image ends inside an element: the elements before it are kept
};

// The text in both interface languages: the decoder knows no language, Orvex shows the one in use.
struct DecodeError {
    DecodeFault fault;
    size_t offset;             // where in the image
    std::string text;          // English
    std::string chineseText;   // the same in Chinese

    const std::string &in(bool chinese) const { return chinese ? chineseText : text; }
};

struct DecodedScreen {
    size_t recordOffset = 0;    // of the screen marker
    int elementCount = 0;       // from the count bytes
    int elementsRead = 0;
    size_t DecodeCursor = 0;    // where reading ended
    // Set when the image ended inside an element; the screen is shown with what was read.
    std::optional<DecodeError> cutShort;
};

// Decodes the record of screen CurrentScreen of image (the loaded project image: GUI.bin with
// its marker restored, then the built-in screens) into model. Screens above 240 are built-in and
// are read with no lang-3/lang-4 fields whatever the settings say.
std::expected<DecodedScreen, DecodeError> DecodeScreen(ScreenModel &model, std::span<const uint8_t> image,
                                                       int CurrentScreen, const DecodeSettings &settings);
// The same with the index built when image was loaded: what a screen change uses.
std::expected<DecodedScreen, DecodeError> DecodeScreen(ScreenModel &model, std::span<const uint8_t> image,
                                                       const ScreenIndex &screens, int CurrentScreen,
                                                       const DecodeSettings &settings);

} // namespace screen_model
