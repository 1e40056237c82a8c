// The canvas font of an element image: size by the font-size index, face by the language's font
// or the font style's built-in face, italic and bold by the style.
#include "screen_runtime/screen_window/canvas_font.h"
#include "shell/project/project_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

struct FontCase {
    const char *name;
    uint8_t tableStart;
    std::array<uint8_t, 4> languageFonts;
    int language;
    int fontIndex;
    uint8_t style;        // of the FontStyles entry fontIndex + 6 - tableStart
    const char *family;
    int pointSize;
    bool italic, bold;
};

TEST(ElementCanvasFont, FaceSizeAndStyle)
{
    const QStringList fontNames{QStringLiteral("Zero"), QStringLiteral("One"), QStringLiteral("Two")};
    // Language font 0 names no font, and the style's low nibble then picks the face. Index 9 lies
    // past the three names and gives the first built-in face, even though style 0x01 would pick
    // the second.
    const FontCase cases[] = {
        {"built-in face of the style's low nibble", 6, {0, 0, 0, 0}, 0, 3, 0x01, "方正大黑简体", 9, false, false},
        {"italic bit 4, bold bit 5", 6, {0, 0, 0, 0}, 0, 3, 0x33, "方正水柱简体", 9, true, true},
        {"a nibble past the four faces takes the first", 6, {0, 0, 0, 0}, 0, 3, 0x07, "宋体", 9, false, false},
        {"the language's font wins over the style", 6, {0, 2, 0, 0}, 1, 3, 0x01, "Two", 9, false, false},
        {"a language font past the names falls back", 6, {0, 0, 9, 0}, 2, 3, 0x01, "宋体", 9, false, false},
        {"font 1 is a language font here, unlike the notepad's", 6, {0, 1, 0, 0}, 1, 3, 0x02, "One", 9, false, false},
        {"a language font keeps the style's italic and bold", 6, {0, 2, 0, 0}, 1, 3, 0x31, "Two", 9, true, true},
        {"table start 0 moves the sizes six steps on", 0, {0, 0, 0, 0}, 0, 0, 0x00, "宋体", 19, false, false},
        {"an index past the table clamps to the last step", 6, {0, 0, 0, 0}, 0, 15, 0x00, "宋体", 246, false, false},
    };
    for (const FontCase &c : cases) {
        // A new header for each case, so no style set by an earlier one remains.
        project::ProjectHeader header{};
        header.fontTableStart = c.tableStart;
        header.languageFontIndex = c.languageFonts;
        // Follows the same index rule as the font under test, so the style lands in the entry that
        // is looked up: index 3 with start 6 is entry 3, index 0 with start 0 is entry 6, and 15
        // is first clamped to 14.
        const int entry = std::min(c.fontIndex, 14) + 6 - c.tableStart;
        // Start 0 with an index of 9 or more gives an entry of 15 or beyond, which the style table
        // does not have.
        if (entry >= 0 && entry < 15)
            header.fontStyles[static_cast<size_t>(entry)] = c.style;
        const QFont font = orvex::ElementCanvasFont(header, c.language, fontNames, c.fontIndex);
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family)) << c.name;
        EXPECT_EQ(font.pointSize(), c.pointSize) << c.name;
        EXPECT_EQ(font.italic(), c.italic) << c.name;
        EXPECT_EQ(font.bold(), c.bold) << c.name;
    }
}

} // namespace
