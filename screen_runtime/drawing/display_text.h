// The texts of the value displays and where the text drawing puts a text in its element image.
#pragma once

#include "screen_runtime/drawing/value_formats.h"

#include <cstdint>
#include <optional>
#include <string>

namespace drawing {

// The fields of a numeric display that shape its text.
struct NumericDisplay {
    ValueWidth width = ValueWidth::Word16;
    bool isSigned = false;     // Opt2
    int digits = 0;            // Param3 high byte: characters kept from the right
    int decimals = 0;          // Param3 low byte
    bool leadingZeros = false; // Flags bit 4
    bool hidden = false;       // Flags bit 3
};

// The text of a numeric display for the cached value. No value when a float has no integer near
// it: the element then shows its background only.
std::optional<std::string> NumericDisplayText(const NumericDisplay &display, uint32_t bits, bool disabled);

enum class TextAlignment { Left, Centred, Right };
// Style bits 4-7: 1 centred, 2 right, anything else left.
TextAlignment AlignmentOfStyle(uint32_t style);

struct TextOrigin {
    int x = 0;
    int y = 0;
};

// The start of a text of byteLength bytes in an image of width x height (a wide text counts as
// its code-page bytes would). Coordinates may be negative; the text is then cut at the border.
TextOrigin TextStart(int width, int height, int byteLength, int charWidth, int charHeight, TextAlignment alignment);

} // namespace drawing
