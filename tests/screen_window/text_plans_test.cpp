// What the text kinds draw, read from their drawings without a window: the texts of every kind by
// project language, where they start, and the steps in which a kind differs.
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_model/text_table.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "shell/project/project_header.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace {

using namespace screen_model;
using orvex::TextElementDrawing;
using orvex::TextSetting;

// Below slot 135, where the list slots with their own state text items begin.
constexpr size_t kSlot = 3;
constexpr uint16_t kFont3 = 0x0300;   // font index 3: characters 6 wide, 12 high with table start 6
constexpr uint16_t kCentred = 0x0010;
constexpr uint16_t kRight = 0x0020;
constexpr uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kHot = 0x00FFFF;

QColor colour(uint32_t bgr) { return drawing::DrawingColor(bgr); }
// A drawing without a text gives a marker, so it can't pass for one whose text is empty.
QString text(const TextElementDrawing &d) { return d.text ? d.text->text : QStringLiteral("<none>"); }

// The drawings are computed from an element table, a header and a setting, so no window or host is
// needed. Each test writes the fields of one slot and compares the returned drawing.
class TextPlans : public ::testing::Test {
protected:
    TextPlans()
    {
        header.fontTableStart = 6;
        header.hotColor = kHot;
        e.Kind[kSlot] = ekChText;
        e.Style[kSlot] = kFont3;
        e.BackColor[kSlot] = static_cast<int32_t>(kRed);
        e.ForeColor[kSlot] = static_cast<int32_t>(kBlue);
    }

    // Language counts from zero, so 2 means language 3. fontOptimised is read at the time of the
    // call: a test must change it before it asks for the setting.
    TextSetting setting(int language = 0, int width = 80, int height = 24) const
    {
        return TextSetting{header, language, fontOptimised, QColor(Qt::black), width, height};
    }

    project::ProjectHeader header{};
    bool fontOptimised = true;
    std::unique_ptr<ElementTable> table = std::make_unique<ElementTable>();
    // Members are initialised in the order they are declared, so this reference must stay below
    // the table it refers to.
    ElementTable &e = *table;
    std::unique_ptr<TextTable> texts = std::make_unique<TextTable>();
};

struct PlaceCase {
    const char *name;
    uint16_t style;
    const char *text;
    int width, height;
    int language;
    QPoint origin;
};

TEST_F(TextPlans, TextStartsByAlignmentByteLengthAndCharacterHeight)
{
    // Widths are bytes times 6: "1234" takes 24, so centred it starts at 28 and right-aligned at
    // 53. Fourteen characters take 84: centred they start at -2, while right alignment would give
    // -7 and is held at 3. The height works alike, (24 - 12) / 2 = 6, and (7 - 12) / 2 is cut
    // towards zero to -2.
    const PlaceCase cases[] = {
        {"left at 3, centred in height", kFont3, "12", 80, 24, 0, {3, 6}},
        {"centred by bytes x width", kFont3 | kCentred, "1234", 80, 24, 0, {(80 - 24) / 2, 6}},
        {"right ends 3 before the border", kFont3 | kRight, "1234", 80, 24, 0, {80 - 24 - 3, 6}},
        {"right wider than the element starts at 3", kFont3 | kRight, "12345678901234", 80, 24, 0, {3, 6}},
        {"centred wider than the element starts left of it", kFont3 | kCentred, "12345678901234", 80, 24, 0,
         {(80 - 84) / 2, 6}},
        {"a GBK character counts two bytes", kFont3 | kRight, "\xC4\xE3", 80, 24, 0, {80 - 12 - 3, 6}},
        {"lower than the characters: negative y", kFont3, "1", 80, 7, 0, {3, (7 - 12) / 2}},
        {"a code-page kind keeps its alignment in language 3", kFont3 | kRight, "12", 80, 24, 2, {80 - 12 - 3, 6}},
    };
    for (const PlaceCase &c : cases) {
        e.Style[kSlot] = c.style;
        const TextElementDrawing d = orvex::CharStringDrawing(e, kSlot, c.text, setting(c.language, c.width, c.height));
        EXPECT_EQ(d.origin, c.origin) << c.name;
    }
    // The character string always takes the code-page path, whatever the language.
    e.Style[kSlot] = kFont3 | kRight;
    EXPECT_EQ(orvex::CharStringDrawing(e, kSlot, "\xC4\xE3", setting()).text->text, QStringLiteral("你"));
}

TEST_F(TextPlans, SharedStepsFollowHotFrameModeTransparencyAndF6)
{
    e.Style[kSlot] = kFont3 | 0x1000;
    TextElementDrawing d = orvex::CharStringDrawing(e, kSlot, "A", setting());
    EXPECT_EQ(d.background, colour(kRed));
    EXPECT_EQ(d.framePen, QColor(0, 0, 0)) << "frame mode 1: black outline";
    EXPECT_TRUE(d.outline);
    EXPECT_FALSE(d.sunkenRim);
    EXPECT_FALSE(d.thin) << "F6 checked: no pThinColor";
    EXPECT_FALSE(d.transparent);

    // Frame mode 2, now with Hot and the transparency flag set and F6 unchecked, so each shared
    // step gives the opposite of the first drawing.
    e.Style[kSlot] = kFont3 | 0x2000;
    e.Hot[kSlot] = 1;
    e.Flags[kSlot] = 1;
    fontOptimised = false;
    d = orvex::CharStringDrawing(e, kSlot, "A", setting());
    EXPECT_EQ(d.background, colour(kHot));
    EXPECT_EQ(d.framePen, colour(kHot)) << "the outline disappears in the background";
    EXPECT_TRUE(d.sunkenRim);
    EXPECT_TRUE(d.thin);
    EXPECT_TRUE(d.transparent);
    // The drawn background is the hot colour here, so the key and the background differ.
    EXPECT_EQ(d.transparentKey, colour(kRed)) << "a character string keys on its own background while hot";

    e.Kind[kSlot] = ekMonogram;
    // Bit n stands for the nth letter from A: bits 0, 2 and 25 give A, C and Z. Bit 26 lies past Z
    // and adds nothing.
    d = orvex::MonogramDrawing(e, kSlot, 0b101u | 1u << 25 | 1u << 26, setting());
    EXPECT_EQ(text(d), QStringLiteral("ACZ"));
    EXPECT_EQ(d.transparentKey, colour(kHot)) << "other kinds key on the background they drew";
}

struct NumericCase {
    const char *name;
    uint8_t areaFormat;
    uint8_t isSigned;
    uint16_t param3;   // digits << 8 | decimals
    uint16_t flags;
    // The raw register bits; the area format decides whether they are read as 16 bits, 32 bits or
    // a float.
    uint32_t bits;
    bool enabled;
    QString expected;
};

TEST_F(TextPlans, NumericDisplayTextsFromTheElementFields)
{
    e.Kind[kSlot] = ekRegister;
    // 0xFFF9 as a signed 16-bit value is -7, and the sign comes on top of the three padded digits.
    // 0xFFF4 is -12, three characters with its sign and so three stars. 1.25 is exact in binary, a
    // true tie, and goes to the even 1.2. Read as 16 bits, 70000 would come out as 4464.
    const NumericCase cases[] = {
        {"three digits of 12345", 0x10, 0, 3 << 8, 0, 12345, true, "345"},
        {"signed -7 padded to three digits", 0x10, 1, 3 << 8, 0x10, 0xFFF9, true, "-007"},
        {"hidden entry stars the sign", 0x10, 1, 5 << 8, 0x08, 0xFFF4, true, "***"},
        {"float 1.25 with one decimal rounds to even", 0x12, 1, 5 << 8 | 1, 0, std::bit_cast<uint32_t>(1.25f), true,
         "1.2"},
        {"format 4 counts as 32 bits", 0x14, 0, 6 << 8, 0, 70000, true, "70000"},
        {"disabled shows nine stars", 0x10, 0, 5 << 8, 0, 1, false, "*********"},
    };
    for (const NumericCase &c : cases) {
        e.AreaFormat[kSlot] = c.areaFormat;
        e.Opt2[kSlot] = c.isSigned;
        e.Param3[kSlot] = c.param3;
        e.Flags[kSlot] = c.flags;
        EXPECT_EQ(text(orvex::NumericDisplayDrawing(e, kSlot, c.bits, c.enabled, setting())), c.expected) << c.name;
    }
    e.AreaFormat[kSlot] = 0x12;
    // 0x7FC00000 is a quiet NaN in IEEE 754 single precision.
    const TextElementDrawing nan = orvex::NumericDisplayDrawing(e, kSlot, 0x7FC00000, true, setting());
    // A missing text and a failed drawing are separate results: only a failed one is reduced to
    // its background.
    EXPECT_FALSE(nan.text) << "a float that is not a number shows no text";
    EXPECT_FALSE(nan.failed) << "but keeps its outline and rim";
}

TEST_F(TextPlans, StaticTextByLanguageWithItsOwnColoursAndNoFrame)
{
    e.Kind[kSlot] = ekText;
    // The frame mode 2 bits are set on purpose, to show that a static text ignores them.
    e.Style[kSlot] = kFont3 | kRight | 0x2000;
    e.Text1[kSlot].assign("\xD6\xD0");   // GBK "中"
    e.Text2[kSlot].assign("Stop");
    // Languages 3 and 4 take their text from the memo by line number, Param3 for language 3 and
    // Param4 for language 4, counted from 1.
    e.Param3[kSlot] = 2;
    e.Param4[kSlot] = 0;
    e.Opt2[kSlot] = 1;
    e.Param1[kSlot] = static_cast<int32_t>(kBlue);
    e.Param2[kSlot] = static_cast<int32_t>(kRed);
    e.Hot[kSlot] = 1;
    const QStringList memo{QStringLiteral("一"), QStringLiteral("二")};

    TextElementDrawing d = orvex::StaticTextDrawing(e, kSlot, 0, setting(0), memo);
    EXPECT_EQ(text(d), QStringLiteral("中"));
    EXPECT_EQ(d.origin, QPoint(80 - 12 - 3, 6));
    EXPECT_EQ(d.background, colour(kRed)) << "Hot plays no part";
    EXPECT_EQ(d.fontColour, colour(kBlue));
    EXPECT_FALSE(d.outline);
    EXPECT_FALSE(d.sunkenRim);

    // The third argument is the value of the element's bit; at 1 it switches the colours because
    // Opt2 is set.
    d = orvex::StaticTextDrawing(e, kSlot, 1, setting(1), memo);
    EXPECT_EQ(text(d), QStringLiteral("Stop"));
    EXPECT_EQ(d.background, colour(kBlue)) << "Opt2 with the bit set: Param1 behind, Param2 in front";
    EXPECT_EQ(d.fontColour, colour(kRed));

    d = orvex::StaticTextDrawing(e, kSlot, 0, setting(2), memo);
    EXPECT_EQ(text(d), QStringLiteral("二")) << "line Param3 of Language3";
    EXPECT_EQ(d.origin, QPoint(80 - 12 - 3, 6)) << "a language-3 text keeps its alignment, one character as two bytes";

    // The memo has two lines, so 0 and 3 are the nearest numbers outside it on either side.
    for (const int line : {0, 3}) {
        e.Param4[kSlot] = static_cast<uint16_t>(line);
        d = orvex::StaticTextDrawing(e, kSlot, 0, setting(3), memo);
        EXPECT_TRUE(d.failed) << "language 4 line " << line << ": background only";
    }
}

TEST_F(TextPlans, StaticTextVisibleWhileItsBitIsSetOnlyWithOpt3)
{
    // Without Opt3 the bit has no say, which is a different answer from hidden.
    EXPECT_EQ(orvex::StaticTextVisibility(e, kSlot, 1), std::nullopt);
    e.Opt3[kSlot] = 1;
    EXPECT_EQ(orvex::StaticTextVisibility(e, kSlot, 0), false);
    // A bit read out of a word arrives as its weight, here 4 for bit 2, so the test must be for
    // non-zero and not for 1.
    EXPECT_EQ(orvex::StaticTextVisibility(e, kSlot, 4), true) << "a bit of a word is 2^b";
}

TEST_F(TextPlans, WideLanguageFontDecodesElementTextsFromUtf8)
{
    // With 3 entered for the first language, the element's font 3 makes its text UTF-8 instead of
    // GBK.
    header.languageFontIndex = {3, 0, 0, 0};
    e.Kind[kSlot] = ekText;
    e.Style[kSlot] = kFont3 | kCentred;
    e.Text1[kSlot].assign("Å");
    const TextElementDrawing d = orvex::StaticTextDrawing(e, kSlot, 0, setting(0), {});
    EXPECT_EQ(text(d), QStringLiteral("Å"));
    // The letter is two bytes in UTF-8, 12 wide, and so starts at 34.
    EXPECT_EQ(d.origin.x(), (80 - 12) / 2) << "centred as the code-page path centres its two bytes";
}

// Slots 135 and 136 own 200 entries each, 100 per language, so slot 136, language 2, item 2 is 200
// + 1 + 100 + 2 = 303. From slot 150 a block is 40 entries, 20 per language: slot 254 ends at 3011
// + 104 * 40 + 20 + 19 = 7210. An item beyond its language's share gives no entry, as it would
// land in a neighbouring block.
TEST(StateTextEntry, BlocksOfTheListSlots)
{
    EXPECT_EQ(orvex::StateTextEntry(135, 0, 0), 1);
    EXPECT_EQ(orvex::StateTextEntry(136, 1, 2), 200 + 1 + 100 + 2);
    EXPECT_EQ(orvex::StateTextEntry(150, 0, 0), 3011);
    EXPECT_EQ(orvex::StateTextEntry(254, 1, 19), 7210) << "the last entry of the table";
    EXPECT_EQ(orvex::StateTextEntry(254, 1, 20), std::nullopt) << "past the table";
    EXPECT_EQ(orvex::StateTextEntry(100, 0, 0), std::nullopt) << "an ordinary slot owns no block";
    EXPECT_EQ(orvex::StateTextEntry(135, 0, 100), std::nullopt) << "item 100 would be language 2's first item";
    EXPECT_EQ(orvex::StateTextEntry(150, 1, 20), std::nullopt) << "item 20 would be the next slot's";
    EXPECT_EQ(orvex::StateTextEntry(135, 1, 99), 200) << "the last item of the block";
}

struct StateCase {
    const char *name;
    int language;
    uint8_t states;
    uint16_t value;
    bool enabled;
    QString expected;   // "<failed>": background only
};

// The value modulo the state count picks the item, and the four digits ending an item name a memo
// line for languages 3 and 4. They are cut from the shown text unless they are 0000.
TEST_F(TextPlans, StateTextItemsByValueModuloStates)
{
    constexpr size_t slot = 136;   // items from entry 201 (language 1) and 301 (language 2)
    e.Kind[slot] = ekDText;
    e.Style[slot] = kFont3;
    (*texts)[201].assign("Stop0000");
    (*texts)[202].assign("Run0002");
    (*texts)[203].assign("Fault0009");
    (*texts)[301].assign("Halt0001");
    (*texts)[302].assign("Go0000");
    const QStringList memo{QStringLiteral("停"), QStringLiteral("运行"), QStringLiteral("故障")};
    // With 3 states, 7 gives state 1, entry 202, shown as "Run". In language 3 value 1 finds the
    // same entry, whose 0002 leads to the second memo line; value 2 finds 0009, past the three
    // lines. Language 4 reads entry 301, whose 0001 is the first line. Zero states must be caught
    // before the modulo, which would divide by zero.
    const StateCase cases[] = {
        {"3 states, value 7: state 1", 0, 3, 7, true, "Run"},
        {"a zero suffix stays", 0, 3, 3, true, "Stop0000"},
        {"language 2 items", 1, 3, 4, true, "Go0000"},
        {"language 3: the line of the language-1 suffix", 2, 3, 1, true, "运行"},
        {"language 3: suffix 0 read as line 1", 2, 3, 0, true, "停"},
        {"language 4: the line of the language-2 suffix", 3, 3, 0, true, "停"},
        {"language 3: a suffix past the memo", 2, 3, 2, true, "<failed>"},
        {"no states: an empty box", 0, 0, 7, true, "<failed>"},
        {"disabled: six stars", 0, 3, 7, false, "******"},
    };
    for (const StateCase &c : cases) {
        e.AreaFormat[slot] = c.states;
        const TextElementDrawing d =
            orvex::StateTextDrawing(e, slot, c.value, c.enabled, *texts, setting(c.language), memo);
        // Failure is looked at first, so a failed drawing gives the same marker whatever text it
        // carries.
        EXPECT_EQ(d.failed ? QStringLiteral("<failed>") : text(d), c.expected) << c.name;
    }
    e.AreaFormat[100] = 3;
    EXPECT_TRUE(orvex::StateTextDrawing(e, 100, 1, true, *texts, setting(), memo).failed)
        << "a state text outside the list slots has no items";
}

TEST_F(TextPlans, DateWithWeekdayInLanguage2)
{
    e.Kind[kSlot] = ekDate;
    e.AreaFormat[kSlot] = 1;
    e.Opt2[kSlot] = 1;
    // The last field is the weekday, 1 for Monday, which is what 1 January 2024 was.
    const drawing::ClockReading monday{2024, 1, 1, 9, 5, 7, 1};
    EXPECT_EQ(text(orvex::DateTimeDrawing(e, kSlot, monday, setting(1))), QStringLiteral("MON 2024-01-01"));
    EXPECT_EQ(text(orvex::DateTimeDrawing(e, kSlot, monday, setting(0))), QStringLiteral("星期一 2024-01-01"));
    e.Kind[kSlot] = ekTime;
    e.AreaFormat[kSlot] = 0;
    e.Style[kSlot] = kFont3 | kRight;
    const TextElementDrawing d = orvex::DateTimeDrawing(e, kSlot, monday, setting(0));
    EXPECT_EQ(text(d), QStringLiteral("9时05分07秒"));
    // Five digits and three two-byte characters make 11 bytes, 66 wide, so the text starts at 11.
    EXPECT_EQ(d.origin.x(), 80 - 11 * 6 - 3) << "placed by its 11 GBK bytes";
}

} // namespace
