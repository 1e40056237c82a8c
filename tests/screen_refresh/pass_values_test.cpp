// What each kind reads as its change key or text, and when that redraws it.
#include "tests/screen_refresh/pass_fixture.h"

#include <functional>

namespace refresh_test {
namespace {

using namespace screen_model;
using Registers = std::function<void(registers::WordImage &, registers::BitImage &)>;

// The one slot the table-driven tests fill; key, hint and draw count are then all asked of this
// slot.
constexpr int kSlot = 3;

// One row: an element, the register writes that give it a value, and the key the pass must read
// from them. Each row runs twice, once with the writes made before the first pass and once with
// them arriving as a block after it.
struct KeyCase {
    const char *name;
    ElementFields element;
    // Run against the images directly by one test and through ChangesOf by the other, so it may
    // write nothing but the two images it is handed.
    Registers registers;
    // The raw 32 bits, not a converted value: a float of 10.0 is expected as 0x41200000. It must
    // differ from what the untouched images give, or the block test would find nothing to redraw.
    int32_t key;
    // Link 1's protocol first, then link 2's. Rows that leave it out run with the defaults.
    shell::LinkProtocols protocols{};
};

// GoogleTest finds this by argument-dependent lookup and names the row in its messages; without it
// a failure would show the bytes of the struct.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class KeyCases : public PassTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCases, KeyIsReadAndDrawn)
{
    const KeyCase &c = GetParam();
    // Has to be in place before the pass, since it decides which addresses are read: with protocol
    // 12 the second word of a 32-bit value at 10 is word 12, not 11.
    protocols = c.protocols;
    add(kSlot, c.element);
    c.registers(*words, *bits);
    run();
    EXPECT_EQ(key(kSlot), c.key);
    EXPECT_EQ(sink.renders(kSlot), 1);
}

// Some rows traced. Lamp bits 2 to 4 of 0b10100 are 101, so 5, while a single bit 5 stays 32. With
// protocol 9 the two-bit lamp at address 3 starts at image bit 3 * 16 = 48, so bit 49 is its
// second bit and gives 2. The picture adds 10 + 5 + 1 = 16. The shape keeps its first position, 3,
// in the low half and the sum 3 + 4 = 7 in the high half. Word 65100 ends an area: a second word
// is not fetched from the next one.
const KeyCase kKeyCases[] = {
    {"numeric16BitReadsItsWord", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x00},
     [](auto &w, auto &) { w.write(0, 10, 0x1234); }, 0x1234},
    {"numeric16BitSwappedSwapsItsBytes", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x03},
     [](auto &w, auto &) { w.write(0, 10, 0x1234); }, 0x3412},
    {"numeric32BitTakesTheLowWordFirst", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x01},
     [](auto &w, auto &) { w.write(0, 10, 1); w.write(0, 11, 2); }, 0x00020001},
    {"numeric32BitSwappedTakesTheHighWordFirst", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x04},
     [](auto &w, auto &) { w.write(0, 10, 1); w.write(0, 11, 2); }, 0x00010002},
    {"numericFloatIsRead32Bit", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x02},
     [](auto &w, auto &) { w.write(0, 10, 0); w.write(0, 11, 0x4120); }, 0x41200000},
    {"numeric32BitOnProtocol12TakesTheWordTwoOn", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x01},
     [](auto &w, auto &) { w.write(0, 10, 1); w.write(0, 11, 7); w.write(0, 12, 2); }, 0x00010002, {12, 0}},
    {"numericOfLink2FollowsLink2sProtocol", {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x81},
     [](auto &w, auto &) { w.write(8, 10, 1); w.write(8, 12, 2); }, 0x00010002, {0, 12}},
    {"lampBitOfAWordIsNotShiftedDown", {.Kind = ekLamp, .Address = 10, .AreaFormat = 0x05},
     [](auto &w, auto &) { w.write(0, 10, 0x0020); }, 32},
    {"lampOfThreeWordBitsOneZeroOneIsFive", {.Kind = ekLamp, .Address = 10, .AreaFormat = 0x02, .Param5 = 0x20},
     [](auto &w, auto &) { w.write(0, 10, 0b10100); }, 5},
    {"lampOfTwoImageBitsStartsAtTheBitAddress", {.Kind = ekLamp, .Address = 3, .AreaFormat = 0x20, .Param5 = 0x10},
     [](auto &, auto &b) { b.write(0, 49, 1); }, 2, {9, 0}},
    {"lampImageBitOfLink2SkipsTheBitAddressOfLink1", {.Kind = ekLamp, .Address = 3, .AreaFormat = 0xA1},
     [](auto &, auto &b) { b.write(8, 3, 1); }, 1, {9, 0}},
    {"stateTextReadsTheAreaInFlags", {.Kind = ekDText, .Address = 7, .Flags = 3 << 2},
     [](auto &w, auto &) { w.write(3, 7, 9); }, 9},
    {"letterMaskOfTwoWords", {.Kind = ekMonogram, .Address = 7, .AreaFormat = 1},
     [](auto &w, auto &) { w.write(0, 7, 0x0003); w.write(0, 8, 0x0010); }, 0x00100003},
    {"letterMaskOfTwoWordsAtTheAreaEndTakesTheLastAlone", {.Kind = ekMonogram, .Address = 65100, .AreaFormat = 1},
     [](auto &w, auto &) { w.write(0, 65100, 0x0003); w.write(1, 0, 0x0010); }, 0x00000003},
    {"meterReadsTheAreaInParam2", {.Kind = ekMeter, .Address = 4, .Param2 = 0x0102},
     [](auto &w, auto &) { w.write(2, 4, 77); }, 77},
    {"pointerReadsItsWord", {.Kind = ekHand, .Address = 4, .AreaFormat = 0x10},
     [](auto &w, auto &) { w.write(1, 4, 300); }, 300},
    {"sevenSegmentOfTwoWords", {.Kind = ekDrawLED, .Address = 4, .AreaFormat = 0x01, .Param5 = 0},
     [](auto &w, auto &) { w.write(0, 4, 5); w.write(0, 5, 1); }, 0x00010005},
    {"sliderFormat2IsRead32Bit", {.Kind = ekTrackBar, .Address = 4, .AreaFormat = 0x02},
     [](auto &w, auto &) { w.write(0, 4, 5); w.write(0, 5, 1); }, 0x00010005},
    {"dropDownReadsTheAreaInFlags", {.Kind = ekDropDownBox, .Address = 4, .Flags = 2},
     [](auto &w, auto &) { w.write(2, 4, 3); }, 3},
    {"pictureAddsItsOffsetWordAndImageBit",
     {.Kind = ekBmp, .Address = 1, .Opt1 = 1, .Param1 = 2, .Param3 = 5, .Style = 2 << 4, .Flags = 1 << 4},
     [](auto &w, auto &b) { w.write(2, 1, 10); w.write(2, 2, 5); b.write(0, 5, 1); }, 16},
    {"shapeKeysOnBothPositions", {.Kind = ekRectangle, .Opt1 = 1, .Opt2 = 1, .Param1 = 100, .Param2 = 101, .Flags = 1 << 4},
     [](auto &w, auto &) { w.write(1, 100, 3); w.write(1, 101, 4); }, 3 + 7 * 65536},
    {"bitButtonShowsItsElementBit", {.Kind = ekBitManipulation, .Address = 6, .AreaFormat = 0x21},
     [](auto &, auto &b) { b.write(0, 6, 1); }, 1},
};

// A block that brings the value is drawn at once, not on the next pass, and that pass then has
// nothing left to draw.
TEST_P(KeyCases, KeyBroughtByABlockIsDrawnBetweenPasses)
{
    const KeyCase &c = GetParam();
    protocols = c.protocols;
    add(kSlot, c.element);
    // Settles the slot on the untouched images, so that the drawing counted below can only come
    // from the block.
    run();
    sink.clear();
    // Taken after the settling pass, to show that drawing between passes does not advance the
    // pass's tick.
    const uint8_t ticks = pass.TickCount;
    const registers::ImageChanged changed = ChangesOf(*words, *bits, c.registers);
    drawChanged(changed);
    EXPECT_EQ(key(kSlot), c.key);
    EXPECT_EQ(sink.renders(kSlot), 1);
    EXPECT_EQ(pass.TickCount, ticks);
    // The sink is not cleared here, so a count still at 1 means the drawing between passes stored
    // the new key and the pass found it unchanged.
    run();
    EXPECT_EQ(sink.renders(kSlot), 1);
}

// The row's name becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, KeyCases, ::testing::ValuesIn(kKeyCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Like KeyCase, for the kinds whose change is noticed by a text kept in the control's hint instead
// of a number.
struct TextCase {
    const char *name;
    ElementFields element;
    // Go into Text1 and Text2 in the test body; the trend rows carry their parameters here, the
    // other rows leave both empty.
    std::pair<std::string, std::string> texts;
    Registers registers;
    std::string hint;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class TextCases : public PassTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCases, TextIsReadAndDrawn)
{
    const TextCase &c = GetParam();
    ElementFields element = c.element;
    element.Text1.assign(c.texts.first);
    element.Text2.assign(c.texts.second);
    add(kSlot, element);
    c.registers(*words, *bits);
    run();
    EXPECT_EQ(hint(kSlot), c.hint);
    EXPECT_EQ(sink.renders(kSlot), 1);
}

// Strings hold their first character in the low byte, and a length of 5 rounds up to three words,
// so six characters show. Trend sums are eight hexadecimal digits: 1 + 2 + 0x0F = 0x12. With the
// extra register, one 32-bit point adds its two words, 1 + 2 = 3, to the 32-bit value at 0x64 =
// 100, 0x00010005, giving 00010008. The XY row reads 2 points * 2 words * 2 pens = 8 words of
// 0x1000, and word 38 lies just past them.
const TextCase kTextCases[] = {
    {"oddLengthStringReadsWholeWords", {.Kind = ekChText, .Address = 20, .AreaFormat = 5}, {},
     [](auto &w, auto &) { w.write(0, 20, 'A' | 'B' << 8); w.write(0, 21, 'C' | 'D' << 8); w.write(0, 22, 'E' | 'F' << 8); },
     "ABCDEF"},
    {"stringEndsAtAZeroByte", {.Kind = ekChText, .Address = 20, .AreaFormat = 6}, {},
     [](auto &w, auto &) { w.write(0, 20, 'O' | 'K' << 8); }, "OK"},
    {"stringAtTheAreaEndStopsThere", {.Kind = ekChText, .Address = 65100, .AreaFormat = 8}, {},
     [](auto &w, auto &) { w.write(0, 65100, 'O' | 'K' << 8); w.write(1, 0, 'N' | 'O' << 8); }, "OK"},
    {"dateElementShowsThePlatformDate", {.Kind = ekDate}, {}, [](auto &, auto &) {}, "2024/1/2"},
    {"timeElementShowsThePlatformTime", {.Kind = ekTime}, {}, [](auto &, auto &) {}, "10:11:12"},
    {"sevenSegmentOfTheTime", {.Kind = ekDrawLED, .Param5 = 2}, {}, [](auto &, auto &) {}, "10:11:12"},
    {"blockTrendSumsItsPointsAsHexadecimal", {.Kind = ekSSTrend, .Address = 30},
     ParameterTexts({{1, "1"}, {22, "03"}}),
     [](auto &w, auto &) { w.write(0, 30, 1); w.write(0, 31, 2); w.write(0, 32, 0x0F); }, "00000012"},
    {"blockTrendAddsItsExtraRegister", {.Kind = ekSSTrend, .Address = 30, .AreaFormat = 0x01},
     ParameterTexts({{1, "1"}, {10, "80000064"}, {22, "01"}}),
     [](auto &w, auto &) { w.write(0, 30, 1); w.write(0, 31, 2); w.write(0, 100, 5); w.write(0, 101, 1); }, "00010008"},
    {"blockTrendSumStopsAtTheAreaEnd", {.Kind = ekSSTrend, .Address = 65099},
     ParameterTexts({{1, "1"}, {22, "04"}}),
     [](auto &w, auto &) { w.write(0, 65099, 1); w.write(0, 65100, 2); w.write(1, 0, 0x100); }, "00000003"},
    {"xyTrendSumsTwoWordsPerPointAndPen", {.Kind = ekXYTrend, .Address = 30, .Param1 = 2},
     ParameterTexts({{1, "1"}, {26, "2"}}),
     [](auto &w, auto &) { for (int i = 0; i < 8; ++i) w.write(0, 30 + i, 0x1000); w.write(0, 38, 0x7777); }, "00008000"},
};

TEST_P(TextCases, TextBroughtByABlockIsDrawnBetweenPasses)
{
    const TextCase &c = GetParam();
    ElementFields element = c.element;
    element.Text1.assign(c.texts.first);
    element.Text2.assign(c.texts.second);
    add(kSlot, element);
    run();
    sink.clear();
    const registers::ImageChanged changed = ChangesOf(*words, *bits, c.registers);
    // The date and time rows write no register, so there is no block that could bring their text.
    if (changed.empty())
        GTEST_SKIP() << "the element shows no register";
    drawChanged(changed);
    EXPECT_EQ(hint(kSlot), c.hint);
    EXPECT_EQ(sink.renders(kSlot), 1);
    run();
    EXPECT_EQ(sink.renders(kSlot), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextCases, ::testing::ValuesIn(kTextCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(PassTest, UnchangedPassRedrawsNothingAndAChangedRegisterOnlyItsElements)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekLamp, .Address = 10, .AreaFormat = 0x01});
    add(3, {.Kind = ekRegister, .Address = 11});
    add(4, {.Kind = ekChText, .Address = 12, .AreaFormat = 2});
    add(5, {.Kind = ekBmp, .Address = 13});
    add(6, {.Kind = ekDate});
    // This kind and the two after it show no value the pass follows: slots 7 to 9 are absent even
    // from the first pass's drawings.
    add(7, {.Kind = ekFunKey});
    add(8, {.Kind = ekText});
    add(9, {.Kind = ekScale});
    words->write(0, 10, 3);
    words->write(0, 11, 4);
    words->write(0, 12, 'x');
    words->write(0, 13, 6);
    run();
    EXPECT_EQ(sink.rendered, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    sink.clear();
    run();
    // Slot 6 stays quiet too, because the date it shows has not moved.
    EXPECT_TRUE(sink.rendered.empty());

    words->write(0, 10, 1);   // bit 1 of word 10 drops: slot 2's key changes from 2 to 0
    run();
    EXPECT_EQ(sink.rendered, (std::vector<int>{1, 2}));
}

TEST_F(PassTest, SameValueAfterAPassWithAnotherDoesNotMissTheChangeBack)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    words->write(0, 10, 5);
    run();
    words->write(0, 10, 0);
    run();
    words->write(0, 10, 5);
    run();
    // Each value is compared with the one drawn last, so 5, 0, 5 makes three drawings; the second
    // 5 is not mistaken for the first.
    EXPECT_EQ(sink.renders(1), 3);
}

TEST_F(PassTest, NumericDisabledByItsConditionIsDrawnOnceAndAgainWhenEnabled)
{
    // Param4 names bit 7 of bit area 0; Param5 $10: while it is 1 the element is shown disabled.
    add(1, {.Kind = ekRegister, .Address = 10, .Param4 = 7, .Param5 = 0x10});
    words->write(0, 10, 42);
    run();
    ASSERT_EQ(sink.renders(1), 1);

    bits->write(0, 7, 1);
    run();
    // A second pass with the bit still set must neither draw again nor report the control disabled
    // again.
    run();
    EXPECT_EQ(sink.renders(1), 2);
    // The special key replaces 42, which is why the same 42 counts as a change once the bit drops.
    EXPECT_EQ(key(1), screen_refresh::kDisabledKey);
    EXPECT_EQ(sink.enabled, (std::vector<std::pair<int, bool>>{{1, false}}));

    bits->write(0, 7, 0);
    run();
    EXPECT_EQ(sink.renders(1), 3) << "the unchanged value is drawn again once enabled";
    EXPECT_EQ(key(1), 42);
    EXPECT_TRUE(controls[1].enabled);
}

TEST_F(PassTest, ConditionThatHidesLeavesTheValueUnreadUntilItEnds)
{
    // Param5 $21: while bit 7 is 0 the element is hidden.
    add(1, {.Kind = ekDText, .Address = 10, .Param4 = 7, .Param5 = 0x21});
    words->write(0, 10, 4);
    run();
    EXPECT_FALSE(controls[1].visible);
    // The 4 is already in the register but stays undrawn while hidden; the pass that shows the
    // control draws it without another write.
    EXPECT_TRUE(sink.rendered.empty());

    bits->write(0, 7, 1);
    run();
    EXPECT_TRUE(controls[1].visible);
    EXPECT_EQ(sink.rendered, std::vector<int>{1});
}

TEST_F(PassTest, StringDisabledByItsConditionShowsStars)
{
    // Param5 $20 disables while the bit is 0, where $10 does so while it is 1. Bit 2 is never
    // written, so the element is disabled from the first pass.
    add(1, {.Kind = ekChText, .Address = 10, .AreaFormat = 4, .Param4 = 2, .Param5 = 0x20});
    run();
    // Six stars, although the string is four characters long: the text does not follow the length.
    EXPECT_EQ(hint(1), "******");
    EXPECT_EQ(key(1), screen_refresh::kDisabledKey);
    EXPECT_EQ(sink.renders(1), 1);
}

TEST_F(PassTest, VisibilityFollowsTheControlBits)
{
    add(1, {.Kind = ekVirgate, .Opt2 = 1, .Param3 = 4});                       // bar shown by bit 4
    add(2, {.Kind = ekTrackBar, .Opt1 = 1, .Param4 = 5, .Param5 = 1});         // slider by bit 5
    add(3, {.Kind = ekBitManipulation, .Opt2 = 1, .Param3 = 1, .Flags = 6});   // bit 6 inverted
    add(4, {.Kind = ekLamp, .Style = 8, .Param5 = 0x08});                      // lamp by bit 8
    // No bit is set yet, so the three plain conditions hide their controls and the inverted one
    // shows its own.
    run();
    EXPECT_FALSE(controls[1].visible);
    EXPECT_FALSE(controls[2].visible);
    EXPECT_TRUE(controls[3].visible);
    EXPECT_FALSE(controls[4].visible);
    EXPECT_EQ(sink.renders(1), 0) << "a hidden bar is not drawn";

    // Setting all four bits must turn each of the four results round.
    for (int bit : {4, 5, 6, 8})
        bits->write(0, bit, 1);
    run();
    EXPECT_TRUE(controls[1].visible);
    EXPECT_TRUE(controls[2].visible);
    EXPECT_FALSE(controls[3].visible);
    EXPECT_TRUE(controls[4].visible);
}

TEST_F(PassTest, NotepadIsShownOnlyWhileItsWordHoldsItsValue)
{
    // Flags bit 2 set, area 1 in the high nibble; the word is compared as a signed number.
    add(1, {.Kind = ekMemo, .Address = 5, .AreaFormat = 3, .Flags = 0x14});
    // 3 is the element's AreaFormat, which for this kind is the value to match and not a format.
    words->write(1, 5, 3);
    run();
    EXPECT_TRUE(controls[1].visible);
    // Reads as -1, which is not 3, so the notepad goes.
    words->write(1, 5, 0xFFFF);
    run();
    EXPECT_FALSE(controls[1].visible);
}

TEST_F(PassTest, QRCodeGetsTheRegisterTextOnceWhenItChanges)
{
    add(1, {.Kind = ekQRCode, .Address = 40, .AreaFormat = 2, .Param3 = 4});
    words->write(2, 40, 'h' | 'i' << 8);
    run();
    run();
    words->write(2, 41, '!');
    run();
    // Three passes but two texts: the middle pass found the words unchanged and sent nothing.
    EXPECT_EQ(sink.codes, (std::vector<std::pair<int, std::string>>{{1, "hi"}, {1, "hi!"}}));
}

TEST_F(PassTest, GifRunsWhileItsBitIsSet)
{
    add(1, {.Kind = ekGif, .Address = 9, .AreaFormat = 0x20, .Opt1 = 1});
    // Neither 0 nor 1, so the first pass takes the clear bit as a change and reports the picture
    // stopped.
    controls[1].Tag = -1;   // as the screen window leaves it at creation
    run();
    bits->write(0, 9, 1);
    run();
    run();
    // The third pass sees the bit still set and adds no entry, so a running picture is not started
    // again.
    EXPECT_EQ(sink.gifs, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));
}

} // namespace
} // namespace refresh_test
