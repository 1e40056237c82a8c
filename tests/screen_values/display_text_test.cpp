/*
 * Checks how a value's register bits become the text a numeric element shows, and where a text
 * starts inside its element. Width and sign give the digits, the digit count cuts them from the
 * left, and then the decimal point, leading zeros or stars come in. Style bits choose an
 * alignment, which TextStart turns into a pixel position. The cases are tables, and a failure
 * prints the name of its row.
 */
#include "screen_runtime/drawing/display_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>

namespace {

using drawing::NumericDisplay;
using drawing::NumericDisplayText;
using drawing::TextAlignment;
using drawing::ValueWidth;

struct DisplayCase {
    const char *name;
    NumericDisplay display;
    uint32_t bits;
    bool disabled;
    std::optional<std::string> expected;
};

// Gives the raw bits of a float, since the display takes each value as a 32-bit pattern whatever
// its width.
uint32_t single(float x) { return std::bit_cast<uint32_t>(x); }
// The conversion wraps modulo 2^32: -7 becomes 0xFFFFFFF9, whose low 16 bits still read as -7.
uint32_t pattern(int32_t x) { return static_cast<uint32_t>(x); }

TEST(NumericDisplayText, Cases)
{
    // The settings after the width are sign, digit count, decimals, leading zeros and hidden.
    // 12345 with three digits keeps 345, and two decimals then make 3.45; 5 with two decimals is
    // filled up to 0.05. Infinity, 0x7F800000, has no text at all, which is not the same as the
    // empty text of a digit count of 0.
    const DisplayCase cases[] = {
        {"last digits kept", {ValueWidth::Word32, false, 3, 0, false, false}, 12345, false, "345"},
        {"short text kept whole", {ValueWidth::Word16, false, 5, 0, false, false}, 42, false, "42"},
        {"leading zeros after the sign", {ValueWidth::Word16, true, 3, 0, true, false}, pattern(-7), false, "-007"},
        {"leading zeros only to the digit count", {ValueWidth::Word16, false, 5, 0, true, false}, 123, false, "00123"},
        {"zeros ignored with decimals", {ValueWidth::Word16, false, 5, 2, true, false}, 5, false, "0.05"},
        {"decimals after the cut", {ValueWidth::Word32, false, 3, 2, false, false}, 12345, false, "3.45"},
        {"negative with decimals", {ValueWidth::Word16, true, 5, 1, false, false}, pattern(-15), false, "-1.5"},
        {"negative below one", {ValueWidth::Word16, true, 5, 1, false, false}, pattern(-5), false, "-0.5"},
        {"hidden stars the sign too", {ValueWidth::Word16, true, 5, 0, false, true}, pattern(-12), false, "***"},
        {"float half to even", {ValueWidth::Single, true, 5, 1, false, false}, single(1.25f), false, "1.2"},
        {"negative float", {ValueWidth::Single, true, 5, 1, false, false}, single(-2.5f), false, "-2.5"},
        {"unsigned 16-bit", {ValueWidth::Word16, false, 5, 0, false, false}, 65535, false, "65535"},
        {"signed 16-bit", {ValueWidth::Word16, true, 5, 0, false, false}, 65535, false, "-1"},
        {"disabled shows nine stars", {ValueWidth::Word16, false, 5, 0, false, false}, 1, true, "*********"},
        {"no digits kept", {ValueWidth::Word16, false, 0, 0, false, false}, 77, false, ""},
        {"float without an integer", {ValueWidth::Single, true, 5, 0, false, false}, 0x7F800000, false, std::nullopt},
    };
    for (const DisplayCase &c : cases)
        EXPECT_EQ(NumericDisplayText(c.display, c.bits, c.disabled), c.expected) << c.name;
}

TEST(TextAlignment, StyleBits)
{
    // Bits 4 to 7 choose: 1 centres, 2 goes right and 3 falls to left. The 0x0100 of the second
    // case changes nothing.
    EXPECT_EQ(drawing::AlignmentOfStyle(0x0010), TextAlignment::Centred);
    EXPECT_EQ(drawing::AlignmentOfStyle(0x0120), TextAlignment::Right);
    EXPECT_EQ(drawing::AlignmentOfStyle(0x0030), TextAlignment::Left);
    EXPECT_EQ(drawing::AlignmentOfStyle(0x0001), TextAlignment::Left) << "bits 0-3 are no alignment";
}

struct StartCase {
    const char *name;
    int width, height, bytes, charWidth, charHeight;
    TextAlignment alignment;
    int x, y;
};

TEST(TextStart, Cases)
{
    // Four bytes of 8 pixels are 32 wide: centred in 100 they start at (100 - 32) / 2 = 34, at the
    // right at 100 - 32 - 3 = 65. The height works alike, (20 - 16) / 2 = 2. Division truncates
    // toward zero, so (10 - 17) / 2 is -3 and not -4.
    const StartCase cases[] = {
        {"left", 100, 20, 4, 8, 16, TextAlignment::Left, 3, 2},
        {"centred", 100, 20, 4, 8, 16, TextAlignment::Centred, 34, 2},
        {"right", 100, 20, 4, 8, 16, TextAlignment::Right, 65, 2},
        {"right as wide as the element", 32, 20, 4, 8, 16, TextAlignment::Right, -3, 2},
        {"right wider than the element starts at 3", 30, 20, 4, 8, 16, TextAlignment::Right, 3, 2},
        {"centred wider loses its left part", 20, 20, 5, 8, 16, TextAlignment::Centred, -10, 2},
        {"centred odd overflow truncates toward zero", 20, 20, 3, 9, 16, TextAlignment::Centred, -3, 2},
        {"lower than the characters", 100, 10, 1, 8, 17, TextAlignment::Left, 3, -3},
    };
    for (const StartCase &c : cases) {
        const auto origin = drawing::TextStart(c.width, c.height, c.bytes, c.charWidth, c.charHeight, c.alignment);
        EXPECT_EQ(origin.x, c.x) << c.name;
        EXPECT_EQ(origin.y, c.y) << c.name;
    }
}

} // namespace
