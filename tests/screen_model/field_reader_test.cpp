// The bounded reader every record field goes through, and the font steps and picture names the
// decoder hands on.
#include "screen_model/field_reader.h"
#include "screen_model/font_steps.h"
#include "screen_model/picture_names.h"
#include "screen_model/screen_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace screen_model_test {
namespace {

using namespace screen_model;

// The reads take 1, 2, 3 and 2 bytes, 8 of the 10. Bytes 02 03 give 0x0302 because the low byte
// comes first, while the big-endian read turns 07 08 into 0x0708. A field that does not fit
// returns 0 rather than the two bytes left, and moves the cursor to the end.
TEST(FieldReader, ReadsLittleEndianAndStopsAtTheEnd)
{
    const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    FieldReader in(bytes, 0);
    EXPECT_EQ(in.ReadField(1), 0x01u);
    EXPECT_EQ(in.ReadField(2), 0x0302u);
    EXPECT_EQ(in.ReadField(3), 0x060504u);
    EXPECT_EQ(in.ReadBigEndian16(), 0x0708u);
    EXPECT_FALSE(in.failed());
    // Two bytes are left: a four-byte field would pass the end.
    EXPECT_EQ(in.ReadField(4), 0u);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.DecodeCursor(), bytes.size());
    // Once failed, it stays failed: nothing is read from the wrong place afterwards.
    EXPECT_EQ(in.ReadField(1), 0u);
    EXPECT_TRUE(in.failed());
}

TEST(FieldReader, CountedStringsAndSkipsStayInside)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool fails;
        std::string text;
    };
    // The first byte is the length. Length 5 with only two characters behind it gives an empty
    // text and a failure, not "ab"; length 0 also gives an empty text but is valid, so callers
    // need failed() to tell them apart.
    const Case cases[] = {
        {"a whole string", {3, 'a', 'b', 'c'}, false, "abc"},
        {"an empty string", {0}, false, ""},
        {"a length past the end", {5, 'a', 'b'}, true, ""},
        {"no length byte at all", {}, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldReader in(c.bytes, 0);
        EXPECT_EQ(in.ReadCounted(), c.text);
        EXPECT_EQ(in.failed(), c.fails);
        EXPECT_LE(in.DecodeCursor(), c.bytes.size());
    }
    const std::vector<uint8_t> three{1, 2, 3};
    // Starting at 1, a skip of 2 ends exactly at the end, 3, which is allowed; one more byte
    // fails.
    FieldReader skipping(three, 1);
    skipping.Skip(2);
    EXPECT_FALSE(skipping.failed());
    skipping.Skip(1);
    EXPECT_TRUE(skipping.failed());
    // A start beyond the data fails at construction, before anything is read.
    FieldReader pastTheEnd(three, 9);
    EXPECT_TRUE(pastTheEnd.failed());
}

TEST(FontSteps, StartPicksTheFirstStep)
{
    struct Case {
        const char *name;
        uint8_t start;
        int entry;
        int32_t size, width, height;
    };
    // Entry k holds step 6 - start + k, held at 14. Start 3 with entry 2 gives step 5, width 8;
    // start 0 with entry 12 would be step 18 and becomes 14. A start above 6 would make the first
    // step negative, so it counts as 6.
    const Case cases[] = {
        {"start 6: entry 0 is the smallest step", 6, 0, 4, 3, 6},
        {"start 6: entry 14 is the largest", 6, 14, 246, 160, 320},
        {"start 0: entry 0 is step 6", 0, 0, 19, 14, 24},
        {"start 3: entry 2 is step 5", 3, 2, 12, 8, 16},
        {"start 0: entries past step 14 repeat it", 0, 12, 246, 160, 320},
        {"a start above 6 is taken as 6", 200, 0, 4, 3, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FontSteps steps = FontStepsFor(c.start);
        const auto k = static_cast<size_t>(c.entry);
        EXPECT_EQ(steps.FontSizes[k], c.size);
        EXPECT_EQ(steps.CharWidths[k], c.width);
        EXPECT_EQ(steps.CharHeights[k], c.height);
    }
}

TEST(FontSteps, SettingsComeFromTheHeader)
{
    // Byte 36 is the font start and byte 102 the number of extra languages. Start 3 makes entry 2
    // step 5, width 8. An empty header falls back to start 0, whose entry 0 is step 6, width 14,
    // and to no extra languages.
    std::vector<uint8_t> header(128, 0);
    header[36] = 3;
    header[102] = 2;
    const DecodeSettings settings = SettingsFromHeader(header);
    EXPECT_EQ(settings.ExtraLanguages, 2);
    EXPECT_EQ(settings.CharWidths[2], 8);
    const DecodeSettings none = SettingsFromHeader({});
    EXPECT_EQ(none.ExtraLanguages, 0);
    EXPECT_EQ(none.CharWidths[0], 14);
}

TEST(PictureNames, OnlyBareNamesAreAccepted)
{
    struct Case {
        const char *text;
        bool accepted;
    };
    // Separators of either style, colons, control characters, the dot names and an empty text are
    // refused. A name needs no extension, and an accepted one comes back unchanged, with its case
    // kept.
    const Case cases[] = {
        {"12", true},           {"Valve.Bmp", true},     {"..\\secret.bmp", false}, {"../x.bmp", false},
        {"C:\\Windows\\a.bmp", false}, {"sub/a.bmp", false}, {"a:b", false},         {"..", false},
        {".", false},           {"", false},             {"a\tb", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto name = BarePictureName(c.text);
        EXPECT_EQ(name.has_value(), c.accepted);
        if (name) {
            EXPECT_EQ(*name, c.text);
        }
    }
}

} // namespace
} // namespace screen_model_test
