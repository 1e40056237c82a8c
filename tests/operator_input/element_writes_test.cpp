// What operator input writes: the decisions of each kind and the frames that carry them.
#include "screen_model/element_kinds.h"
#include "screen_runtime/operator_input/element_writes.h"
#include "shell/link_frames/frame_parser.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace screen_model;
using namespace operator_input;
using link_frames::MsgBitBlock;
using link_frames::MsgRegisterBlock;

// gtest builds a fresh fixture for every test, so the element table and both images start anew
// each time. Tests set fields of the element they use, call the function under test, then compare
// two results: what the images hold and what the returned frames say.
class WritesTest : public ::testing::Test {
protected:
    // Each call makes a new Images over the same two images, so a write made through the temporary
    // shows up in words and bits afterwards. Tests that depend on the link's protocol pass their
    // own pair, such as {12, 0}.
    Images images(shell::LinkProtocols protocols = {}) { return {*words, *bits, protocols}; }

    // The frames as the link server reads them.
    static std::vector<link_frames::FromClient> parsed(const Frames &frames)
    {
        // One parser takes the frames in sending order, so sent[0] is the earliest message. The
        // sizes checked in the tests therefore count messages, which need not match the number of
        // frames one to one.
        link_frames::FromClientParser parser;
        std::vector<link_frames::FromClient> all;
        for (const Frame &f : frames) {
            auto items = parser.feed(f);
            all.insert(all.end(), items.begin(), items.end());
        }
        return all;
    }

    std::unique_ptr<ElementTable> table = std::make_unique<ElementTable>();
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
};

TEST(NextState, ThreeStatesCycleAndNoStatesChangeNothing)
{
    EXPECT_EQ(NextState(0, 3), 1);
    EXPECT_EQ(NextState(1, 3), 2);
    EXPECT_EQ(NextState(2, 3), 0);
    // 9 + 1 is not below 3, so the result is 0 and a stray register value finds its way back into
    // the cycle.
    EXPECT_EQ(NextState(9, 3), 0) << "a value past the states starts again";
    EXPECT_EQ(NextState(65535, 200), 0);
    // Zero states must give no value rather than 0, because 0 is a valid state that a caller would
    // store and send.
    EXPECT_EQ(NextState(0, 0), std::nullopt);
}

TEST(NextMultiState, OneBitPerStateSteps)
{
    // With one bit per state, limit is the highest value reached, not a count: 8 allows 1, 2, 4
    // and 8 plus the state with no bit set.
    MultiStateStep step{.value = 0, .mode = 0, .bitPerState = true, .limit = 8};
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        // The value is recorded before the step, so the list begins with the starting 0 and its
        // last entry is the wrap after 8.
        seen.push_back(step.value);
        step.value = NextMultiState(step).value();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4, 8, 0}));
}

// The step's fields are, in order, value, mode, bitPerState, limit and the number of states. The
// limit matters in the bit rows and the number of states in the others.
struct MultiCase {
    const char *name;
    MultiStateStep step;
    std::optional<uint16_t> next;
};

TEST(NextMultiState, Modes)
{
    // Mode 0 goes up and wraps, 1 goes down and wraps, 2 goes up and stops, 3 goes down and stops.
    // In bits a step doubles or halves, so 8 goes down to 4; in states it adds or takes 1. Other
    // modes return the old value, which differs from the empty result for no states.
    const MultiCase cases[] = {
        {"bits, down halves", {8, 1, true, 8, 0}, 4},
        {"bits, down from 0 goes to the top", {0, 1, true, 8, 0}, 8},
        {"bits, up to the end stays at the top", {8, 2, true, 8, 0}, 8},
        {"bits, up to the end doubles below it", {2, 2, true, 8, 0}, 4},
        {"bits, down to 0 stays at 0", {0, 3, true, 8, 0}, 0},
        {"bits, unknown mode keeps the value", {4, 7, true, 8, 0}, 4},
        {"states, up wraps after the last", {2, 0, false, 0, 3}, 0},
        {"states, down wraps below 0", {0, 1, false, 0, 3}, 2},
        {"states, up stops at the last", {2, 2, false, 0, 3}, 2},
        {"states, down stops at 0", {0, 3, false, 0, 3}, 0},
        {"states, unknown mode keeps the value", {1, 9, false, 0, 3}, 1},
        {"no states: nothing to step", {1, 0, false, 0, 0}, std::nullopt},
        {"no states, down: nothing to step", {0, 1, false, 0, 0}, std::nullopt},
    };
    for (const MultiCase &c : cases)
        EXPECT_EQ(NextMultiState(c.step), c.next) << c.name;
}

// The click's fields are minimum, maximum, current value, orientation, pointer position, track
// length, pointer size and step setting. An empty value means that the click must change nothing.
struct SliderCase {
    const char *name;
    SliderClick click;
    std::optional<int64_t> value;
};

TEST(SliderValue, Clicks)
{
    // The position counts from half the pointer plus 5: 115 - 10 - 5 = 100. The usable length is
    // 200 - 20 - 10 = 170, so 10000 div 170 gives 58, and the reversed slider takes 100 - 58 = 42.
    // In step mode 0x8005 moves by 5 towards the target: 10 becomes 15, and 98 stops at 100. A
    // length of 30 leaves 30 - 20 - 10 = 0 to divide by, hence no value.
    const SliderCase cases[] = {
        {"200 px, pointer 20, x 115: (100 x 100) div 170", {0, 100, 0, 0, 115, 200, 20, 0}, 58},
        {"left of the track is the minimum", {10, 100, 50, 0, 2, 200, 20, 0}, 10},
        {"right of the track stops at the maximum", {0, 100, 0, 0, 199, 200, 20, 0}, 100},
        {"reversed horizontal runs from the right", {0, 100, 0, 1, 115, 200, 20, 0}, 42},
        {"vertical uses the same formula", {0, 100, 0, 2, 115, 200, 20, 0}, 58},
        {"step mode below the target steps up", {0, 100, 10, 0, 115, 200, 20, 0x8005}, 15},
        {"step mode up stops at the maximum", {0, 100, 98, 0, 199, 200, 20, 0x8005}, 100},
        {"step mode exactly at the current value steps down", {0, 100, 58, 0, 115, 200, 20, 0x8005}, 53},
        {"step mode near the minimum goes to it", {0, 100, 4, 0, 0, 200, 20, 0x8005}, 0},
        {"unknown orientation keeps the value", {0, 100, 33, 7, 115, 200, 20, 0}, 33},
        {"negative range in 32 bits", {-100, 100, 0, 0, 115, 200, 20, 0}, 17},
        {"a range of the whole 32 bits does not overflow", {-2147483648LL, 2147483647LL, 0, 0, 60000, 65535, 0, 0},
         (4294967295LL * 59995) / 65525 - 2147483648LL},
        {"a track of no length changes nothing", {0, 100, 0, 0, 115, 30, 20, 0}, std::nullopt},
    };
    for (const SliderCase &c : cases)
        EXPECT_EQ(SliderValue(c.click), c.value) << c.name;
}

TEST_F(WritesTest, ThirtyTwoBitSliderStoresTheNegativeValueInTwoWords)
{
    // In this element Width is the track length, Style the pointer size, Param2 the minimum and
    // Param1 the maximum. A click at 100 is position 85 after the offset of 15.
    table->Kind[0] = ekTrackBar;
    table->AreaFormat[0] = 0x01;   // area 0, 32 bits
    table->Address[0] = 300;
    table->Width[0] = 200;
    table->Style[0] = 20;
    table->Param2[0] = -100;
    table->Param1[0] = 0;
    // (0 - -100) x pos div 170 - 100 = -50 for pos 85.
    const Frames frames = ClickSlider(images(), *table, 0, 100, 0, Link::Connected);
    // -50 is 0xFFFFFFCE in 32 bits. The low word goes to the element's address and the high word
    // to the next one.
    EXPECT_EQ(words->read(0, 300), 0xFFCE);
    EXPECT_EQ(words->read(0, 301), 0xFFFF);
    const auto sent = parsed(frames);
    ASSERT_EQ(sent.size(), 1u);
    // Both halves travel in one block, in the same order as in the image.
    EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{0, 300, {0xFFCE, 0xFFFF}}));
}

TEST_F(WritesTest, SliderLimitsFromRegistersAndNoFrameWithoutTheLink)
{
    table->Kind[0] = ekTrackBar;
    table->AreaFormat[0] = 0x20;   // area 2, 16 bits
    table->Address[0] = 10;
    table->Width[0] = 200;
    table->Style[0] = 20;
    // With these two options set, Param1 and Param2 are no longer the limits themselves but the
    // numbers of the registers that hold them.
    table->Opt2[0] = 1;
    table->Opt3[0] = 1;
    table->Param2[0] = 0x10000 + 20;   // only the low 16 bits name the register
    table->Param1[0] = 21;
    // The limit registers lie in the element's own area, 2. Register 20 is the minimum and 21 the
    // maximum.
    words->write(2, 20, 0);
    words->write(2, 21, 1000);
    // Without the link the click still changes the image; just the frame is left out.
    EXPECT_TRUE(ClickSlider(images(), *table, 0, 115, 0, Link::Down).empty());
    EXPECT_EQ(words->read(2, 10), 588) << "1000 x 100 div 170";
}

TEST_F(WritesTest, SliderAtTheEndOfTheAreaWritesNothing)
{
    table->AreaFormat[0] = 0x01;
    // A 32-bit value needs two words and the address leaves room for one. The click must be
    // dropped whole, without storing a low half alone.
    table->Address[0] = registers::kWordsPerArea - 1;
    table->Width[0] = 200;
    table->Style[0] = 20;
    table->Param1[0] = 100;
    EXPECT_TRUE(ClickSlider(images(), *table, 0, 115, 0, Link::Connected).empty());
    // The click at 115 would give 58, so a 0 here proves that no part of the value was stored.
    EXPECT_EQ(words->read(0, registers::kWordsPerArea - 1), 0);
}

TEST_F(WritesTest, StateTextStepsItsWordAndSendsIt)
{
    table->Kind[0] = ekDText;
    // A state text keeps its area in Flags from bit 2 up, while its AreaFormat holds the number of
    // states.
    table->Flags[0] = 3 << 2;   // area 3
    table->Address[0] = 7;
    table->AreaFormat[0] = 3;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // No state is passed in: each call reads word 7 of area 3, steps it and writes it back.
        // That is why four equal calls give 1, 2, 0 and 1.
        const auto sent = parsed(StepStateText(images(), *table, 0, Link::Connected));
        ASSERT_EQ(sent.size(), 1u);
        seen.push_back(std::get<MsgRegisterBlock>(sent[0]).values.at(0));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));

    table->AreaFormat[0] = 0;
    EXPECT_TRUE(StepStateText(images(), *table, 0, Link::Connected).empty()) << "no states: nothing changes";
    // The word keeps the 1 left by the last step of the loop.
    EXPECT_EQ(words->read(3, 7), 1);

    // Word areas run from 0 to 15, so area 40 must be turned away before the image is touched.
    table->Flags[0] = 40 << 2;   // an area the images do not have
    table->AreaFormat[0] = 3;
    EXPECT_TRUE(StepStateText(images(), *table, 0, Link::Connected).empty());
}

TEST_F(WritesTest, MomentaryStateTextReturnsToZeroOnRelease)
{
    table->Kind[0] = ekDText;
    table->Address[0] = 7;
    words->write(0, 7, 2);
    // Opt2 marks the text as momentary. While it is 0, a release leaves the word at 2 and sends
    // nothing.
    EXPECT_TRUE(ReleaseStateText(images(), *table, 0, Link::Connected).empty()) << "not momentary";
    EXPECT_EQ(words->read(0, 7), 2);
    table->Opt2[0] = 1;
    const auto sent = parsed(ReleaseStateText(images(), *table, 0, Link::Connected));
    // The release stores 0 whatever state the word was in, here 2; it does not step back.
    EXPECT_EQ(words->read(0, 7), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{0, 7, {0}}));
}

TEST_F(WritesTest, MultiStateSwitchWithoutStatesChangesNothing)
{
    table->Kind[0] = ekMultiStateSwitch;
    // Unlike the state text, this kind holds its area in Flags without a shift.
    table->Flags[0] = 2;   // area 2
    table->Address[0] = 5;
    table->AreaFormat[0] = 0;
    words->write(2, 5, 4);
    EXPECT_TRUE(StepMultiStateSwitch(images(), *table, 0, Link::Connected).empty());
    EXPECT_EQ(words->read(2, 5), 4);
    // Five states are 0 to 4, so stepping up from 4 wraps to 0. With the count at 0 above, the
    // same call had to leave the 4 alone.
    table->AreaFormat[0] = 5;
    const auto sent = parsed(StepMultiStateSwitch(images(), *table, 0, Link::Connected));
    EXPECT_EQ(words->read(2, 5), 0) << "mode 0 wraps after state 4";
    ASSERT_EQ(sent.size(), 1u);
}

// The state of the bit before and after one press. An empty after stands for a mode that must
// leave the bit as it was.
struct ButtonCase {
    const char *name;
    uint16_t mode;
    bool before;
    std::optional<bool> after;   // none: nothing changes
};

TEST_F(WritesTest, BitButtonModesOnEveryTarget)
{
    // Modes 0 and 2 both set the bit on a press; they differ on release, which a later test
    // covers.
    const ButtonCase cases[] = {
        {"set", 0, false, true},
        {"reset", 1, true, false},
        {"momentary press sets", 2, false, true},
        {"toggle inverts a set bit", 3, true, false},
        {"toggle inverts a clear bit", 3, false, true},
        {"unknown mode", 4, false, std::nullopt},
    };
    const shell::LinkProtocols plain{};
    for (const ButtonCase &c : cases) {
        table->Kind[0] = ekBitManipulation;
        // The mode sits in the top four bits of Style, so mode 3 is stored as 0x3000.
        table->Style[0] = static_cast<uint16_t>(c.mode << 12);

        // Param5 set: bit Flags of bit area 0.
        table->Param5[0] = 1;
        table->Flags[0] = 900;
        bits->write(0, 900, c.before);
        auto sent = parsed(PressBitButton(images(), *table, 0, Link::Connected));
        // For the unknown mode value_or falls back to the old state, so the same check proves that
        // the bit was left alone.
        EXPECT_EQ(bits->read(0, 900) != 0, c.after.value_or(c.before)) << c.name;
        if (c.after) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            // A bit goes out as a bit block with one value, 0 or 1.
            EXPECT_EQ(std::get<MsgBitBlock>(sent[0]), (MsgBitBlock{0, 900, {uint16_t(*c.after)}})) << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }

        // A bit code: bit area 3 - 2 = 1 at the element's address.
        table->Param5[0] = 0;
        // The high nibble of AreaFormat picks the target. 3 leads to a bit area, while the 8 used
        // further down is a word area with the bit number in the low nibble.
        table->AreaFormat[0] = 0x30;
        table->Address[0] = 44;
        // The bit's index depends on the link's protocol as well as on area and address. The test
        // asks BitAddress with the same default protocols that images() uses, so both reach the
        // same bit.
        const int index = shell::BitAddress(plain, 1, 44, 0);
        bits->write(1, index, c.before);
        sent = parsed(PressBitButton(images(), *table, 0, Link::Connected));
        EXPECT_EQ(bits->read(1, index) != 0, c.after.value_or(c.before)) << c.name;
        if (c.after) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(std::get<MsgBitBlock>(sent[0]).area, 1) << c.name;
        }

        // A word code: bit 5 of word 44 of word area 8, the word sent whole.
        table->AreaFormat[0] = 0x85;
        // Bits 15 and 0 are set around the target so that a press which overwrites the whole word
        // is noticed. With bit 5 set as well, the word starts as 0x8021.
        words->write(8, 44, static_cast<uint16_t>(0x8001 | (c.before ? 0x20 : 0)));
        sent = parsed(PressBitButton(images(), *table, 0, Link::Connected));
        // Just bit 5, mask 0x20, may differ: setting it turns 0x8001 into 0x8021, and resetting it
        // does the reverse.
        const uint16_t expected = static_cast<uint16_t>(0x8001 | (c.after.value_or(c.before) ? 0x20 : 0));
        EXPECT_EQ(words->read(8, 44), expected) << c.name;
        if (c.after) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{8, 44, {expected}})) << c.name;
        }
    }
}

TEST_F(WritesTest, MomentaryBitButtonClearsOnReleaseAndOtherModesKeep)
{
    table->Kind[0] = ekBitManipulation;
    table->Param5[0] = 1;
    table->Flags[0] = 12;
    // 0x2000 is mode 2, momentary: the press sets the bit and the release clears it.
    table->Style[0] = 0x2000;
    PressBitButton(images(), *table, 0, Link::Down);
    EXPECT_EQ(bits->read(0, 12), 1) << "written without the link";
    const auto sent = parsed(ReleaseBitButton(images(), *table, 0, Link::Connected));
    EXPECT_EQ(bits->read(0, 12), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<MsgBitBlock>(sent[0]), (MsgBitBlock{0, 12, {0}}));

    // Mode 0 sets the bit for good, so the release must send nothing and leave the 1 in place.
    table->Style[0] = 0x0000;
    PressBitButton(images(), *table, 0, Link::Down);
    EXPECT_TRUE(ReleaseBitButton(images(), *table, 0, Link::Connected).empty());
    EXPECT_EQ(bits->read(0, 12), 1);
}

TEST_F(WritesTest, AfterKeypadSendsTheValueAndTheBitWriteOnlyWhileConnected)
{
    table->Kind[0] = ekRegister;
    table->AreaFormat[0] = 0x21;   // area 2, 32 bits
    table->Address[0] = 50;
    table->Text2[0].assign("00100007");   // bit write on, set bit 7
    // The value is already in the image when AfterKeypad runs; the function reads both words from
    // there and sends them.
    words->write(2, 50, 0x1234);
    words->write(2, 51, 0x0001);

    // Unlike a button press, the bit write waits for the link: without it neither a frame nor a
    // change of the bit may result.
    EXPECT_TRUE(AfterKeypad(images(), *table, 0, Link::Down).empty());
    EXPECT_EQ(bits->read(0, 7), 0) << "the bit changes only with the link";

    auto sent = parsed(AfterKeypad(images(), *table, 0, Link::Connected));
    // The value goes out before the bit, so whoever reacts to the bit at the other end already has
    // the new value.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{2, 50, {0x1234, 0x0001}}));
    EXPECT_EQ(std::get<MsgBitBlock>(sent[1]), (MsgBitBlock{0, 7, {1}}));
    EXPECT_EQ(bits->read(0, 7), 1);

    // The first four digits carry the switches: 0x10 asks for the bit write, and 0x20 added to it
    // makes it a clear. The last four name bit 7 of bit area 0.
    table->Text2[0].assign("00300007");   // bit 5: clear it
    sent = parsed(AfterKeypad(images(), *table, 0, Link::Connected));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<MsgBitBlock>(sent[1]), (MsgBitBlock{0, 7, {0}}));
    EXPECT_EQ(bits->read(0, 7), 0);
}

TEST_F(WritesTest, AfterKeypadOnTheThreeRegisterFamilyCarriesTheThirdRegister)
{
    table->Kind[0] = ekRegister;
    table->AreaFormat[0] = 0x01;
    table->Address[0] = 60;
    words->write(0, 60, 1);
    words->write(0, 61, 9029);
    words->write(0, 62, 9029);
    // The 12 puts the first link in the three-register family. A 32-bit value there takes words 60
    // to 62, so the block must carry three values where other links get two.
    const auto sent = parsed(AfterKeypad(images({12, 0}), *table, 0, Link::Connected));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{0, 60, {1, 9029, 9029}}));

    table->AreaFormat[0] = 0x00;   // 16 bits: one word on any link
    EXPECT_EQ(std::get<MsgRegisterBlock>(parsed(AfterKeypad(images({12, 0}), *table, 0, Link::Connected))[0]).values.size(), 1u);
    table->AreaFormat[0] = 0x02;   // a float is stored in the three registers as well
    EXPECT_EQ(std::get<MsgRegisterBlock>(parsed(AfterKeypad(images({12, 0}), *table, 0, Link::Connected))[0]).values.size(), 3u);
    // The low nibble 2 means float as before, but area 9 belongs to the second link, whose
    // protocol is 0, so the usual two words are sent.
    table->AreaFormat[0] = 0x92;   // a float on link 2, which is not of the family
    EXPECT_EQ(std::get<MsgRegisterBlock>(parsed(AfterKeypad(images({12, 0}), *table, 0, Link::Connected))[0]).values.size(), 2u);
}

TEST_F(WritesTest, DropDownStoresTheChosenItem)
{
    table->Kind[0] = ekDropDownBox;
    // The 1 in the high byte must not leak into the area: 0x0103 still means area 3.
    table->Flags[0] = 0x0103;   // area 3 in the low byte
    table->Address[0] = 9;
    const auto sent = parsed(ChooseDropDown(images(), *table, 0, 4, Link::Connected));
    EXPECT_EQ(words->read(3, 9), 4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(sent[0]), (MsgRegisterBlock{3, 9, {4}}));
    // An index of -1 must be stopped before it is stored, since as a 16-bit word it would become
    // 65535.
    EXPECT_TRUE(ChooseDropDown(images(), *table, 0, -1, Link::Connected).empty()) << "no choice";
    EXPECT_EQ(words->read(3, 9), 4);
}

TEST(Frames, BlocksOutsideTheAreasAreNotBuilt)
{
    registers::WordImage words;
    // The arguments are area, first word and count. Area 16 is one past the last, and two words
    // from the last address would run over the end.
    EXPECT_FALSE(WordBlockFrame(words, 16, 0, 1));
    EXPECT_FALSE(WordBlockFrame(words, 0, registers::kWordsPerArea - 1, 2));
    EXPECT_FALSE(WordBlockFrame(words, 0, -1, 1));
    // A block of no words is refused too, so each frame that is built carries at least one value.
    EXPECT_FALSE(WordBlockFrame(words, 0, 0, 0));
    // The last word of the last area is still valid, which pins the limits from the inside.
    EXPECT_TRUE(WordBlockFrame(words, 15, registers::kWordsPerArea - 1, 1));
    // Bit numbers start at 0, so kBitsPerArea itself is already one too far.
    EXPECT_FALSE(BitFrame(0, registers::kBitsPerArea, true));
    EXPECT_TRUE(BitFrame(15, registers::kBitsPerArea - 1, true));
}

} // namespace
