// The bar graph's length, its rectangles and gradients per direction and fill style, and the
// range read from the element or its registers.
#include "screen_runtime/gauges/bar_geometry.h"

#include "screen_model/element_table.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gauges;

// Checks the bar graph's arithmetic and its reading of registers. A value within its range becomes
// a length in pixels, and PlanBar turns that length, a direction and a fill style into rectangles,
// gradients and a hint. ReadBar is tested apart from them, on an element table and word image that
// each test gets afresh. The three colours differ from one another so that a swapped gradient end
// shows up.
constexpr uint32_t kBack = 0x102030;
constexpr uint32_t kFore = 0x405060;
constexpr uint32_t kWhite = 0xFFFFFF;

struct LengthCase {
    const char *name;
    int64_t value, minimum, maximum;
    int direction, width, height;
    int64_t length;
};

TEST(BarLength, ScalesTheValueAboveTheMinimumToTheBar)
{
    // The length is (value - minimum) * extent / (maximum - minimum), with the value limited to
    // the range first. A half goes to the even neighbour: 5 * 50 / 100 = 2.5 gives 2, and 3 * 50 /
    // 100 = 1.5 gives 2 as well. Equal or reversed limits count as a range of one, so nothing
    // divides by zero: with 100 and 10, the value 101 fills the bar. The largest product,
    // 4294967295 * 65535, needs 64 bits.
    const LengthCase cases[] = {
        {"40 of 0..100 on a bar 50 high is 20", 40, 0, 100, 0, 30, 50, 20},
        {"150 fills the bar", 150, 0, 100, 0, 30, 50, 50},
        {"-5 read as 65531 is limited to the maximum", 65531, 0, 100, 1, 30, 50, 50},
        {"below the minimum is empty", 5, 10, 100, 0, 30, 50, 0},
        {"the minimum itself is empty", 10, 10, 100, 0, 30, 50, 0},
        {"equal limits: the minimum stays empty", 10, 10, 10, 0, 30, 50, 0},
        {"equal limits: one above fills the bar", 11, 10, 10, 0, 30, 50, 50},
        {"reversed limits count as minimum to one above", 101, 100, 10, 0, 30, 50, 50},
        {"directions 2 and 3 scale by the width", 50, 0, 100, 3, 200, 30, 100},
        {"a half rounds down to even", 5, 0, 100, 0, 30, 50, 2},
        {"a half rounds up to even", 3, 0, 100, 0, 30, 50, 2},
        {"more than a half rounds up", 7, 0, 200, 0, 30, 50, 2},
        {"a range below zero fills the bar at its maximum", 100, -100, 100, 0, 30, 50, 50},
        {"a range below zero is half full at zero", 0, -100, 100, 0, 30, 50, 25},
        {"a direction above 3 keeps the value unscaled", 40, 0, 100, 4, 30, 50, 40},
        {"unscaled still limited to the range", 400, 0, 100, 255, 30, 50, 100},
        {"the widest range and bar do not overflow", 4294967295, 0, 4294967295, 0, 30, 65535, 65535},
        {"an image without height shows no bar", 40, 0, 100, 0, 30, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BarLength(c.value, c.minimum, c.maximum, c.direction, c.width, c.height), c.length) << c.name;
}

struct SolidCase {
    const char *name;
    int direction;
    int width, height;
    Rect bar;
    bool blackOutline;
};

TEST(PlanBar, PlacesTheSolidBarByItsDirection)
{
    // Value 40 of 0..100: 20 of a bar 50 high, 80 of a bar 200 wide.
    const SolidCase cases[] = {
        {"up grows from the bottom", 0, 30, 50, {1, 31, 30, 50}, false},
        {"down grows from the top", 1, 30, 50, {1, 1, 30, 20}, false},
        {"right grows from the left, outlined in black", 2, 200, 30, {1, 1, 80, 30}, true},
        {"left grows from the right", 3, 200, 30, {121, 1, 200, 30}, false},
    };
    for (const auto &c : cases) {
        // The direction sits in the high byte and the fill style in the low byte: direction 2 with
        // style 6 is 0x0206.
        const BarPlan p = PlanBar(40, 0, 100, static_cast<uint16_t>(c.direction << 8 | 6), c.width, c.height,
                                  kBack, kFore);
        EXPECT_TRUE(p.drawsBar) << c.name;
        EXPECT_EQ(p.fillStyle, 6) << c.name;
        EXPECT_EQ(p.bar, c.bar) << c.name;
        EXPECT_EQ(p.blackOutline, c.blackOutline) << c.name;
    }
}

struct GradientCase {
    const char *name;
    int direction, style;
    Gradient background, bar;
    Point size, at;
};

TEST(PlanBar, ShadesGradientStylesByTheirModesAndColourOrder)
{
    // Value 40 of 0..100 on 30 x 50 (vertical, 20 long) or 200 x 30 (horizontal, 80 long).
    const GradientCase cases[] = {
        {"8 up: body shaded down from the bar colour", 0, 8, {1, kBack, kWhite}, {6, kFore, kWhite}, {29, 20}, {1, 31}},
        {"9 down: background from white", 1, 9, {1, kWhite, kBack}, {6, kFore, kWhite}, {30, 20}, {1, 1}},
        {"10 right: body from white across", 2, 10, {2, kBack, kWhite}, {2, kWhite, kFore}, {80, 30}, {1, 1}},
        {"11 left: body from the bar colour across", 3, 11, {2, kWhite, kBack}, {2, kFore, kWhite}, {80, 30}, {121, 1}},
        {"9 right: body shaded by mode 5", 2, 9, {2, kWhite, kBack}, {5, kFore, kWhite}, {80, 30}, {1, 1}},
        {"12 up and above: from white", 0, 200, {1, kWhite, kBack}, {1, kWhite, kFore}, {29, 20}, {1, 31}},
    };
    for (const auto &c : cases) {
        const bool vertical = c.direction < 2;
        const BarPlan p = PlanBar(40, 0, 100, static_cast<uint16_t>(c.direction << 8 | c.style), vertical ? 30 : 200,
                                  vertical ? 50 : 30, kBack, kFore);
        EXPECT_EQ(p.backgroundGradient, c.background) << c.name;
        EXPECT_EQ(p.barGradient, c.bar) << c.name;
        EXPECT_EQ(p.barSize, c.size) << c.name;
        EXPECT_EQ(p.barAt, c.at) << c.name;
    }
}

TEST(PlanBar, ADirectionAbove3DrawsNoBarAndKeepsTheUnscaledValueAsHint)
{
    const BarPlan p = PlanBar(40, 0, 100, 0x0400, 30, 50, kBack, kFore);
    EXPECT_FALSE(p.drawsBar);
    EXPECT_EQ(p.hint, "40");
    // With a valid direction the hint is the length in pixels, 40 * 50 / 100 = 20, not the value.
    EXPECT_EQ(PlanBar(40, 0, 100, 0x0000, 30, 50, kBack, kFore).hint, "20");
}

class ReadBarTest : public ::testing::Test {
protected:
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    registers::WordImage words;
    // This reference is bound to *table, so table has to be declared, and with it initialised,
    // first.
    screen_model::ElementTable &e = *table;
};

TEST_F(ReadBarTest, TakesTheRangeFromTheElementOrFromWordsOfItsArea)
{
    e.AreaFormat[3] = 0x21;   // area 2, 32 bits
    e.Address[3] = 100;
    e.Param1[3] = 999;
    e.Param2[3] = 7;
    words.write(2, 100, 0x0001);
    words.write(2, 101, 0x0002);
    BarReading r = ReadBar(e, 3, words);
    // The low word comes first: 0x0001 at 100 and 0x0002 at 101 make 0x00020001.
    EXPECT_EQ(r.value, 0x20001);
    EXPECT_EQ(r.maximum, 999);
    EXPECT_EQ(r.minimum, 7);

    e.Opt1[3] = 1;   // maximum from word Param3
    e.Param3[3] = 200;
    e.Opt3[3] = 1;   // minimum from word Flags
    e.Flags[3] = 300;
    words.write(2, 200, 0xFFFF);
    words.write(2, 201, 0xFFFF);
    words.write(2, 300, 5);
    r = ReadBar(e, 3, words);
    // A limit taken from registers is read as wide as the value, so two words of 0xFFFF give the
    // full 32 bits without a sign.
    EXPECT_EQ(r.maximum, 4294967295);
    EXPECT_EQ(r.minimum, 5);
}

TEST_F(ReadBarTest, SixteenBitsIgnoreTheNextWordAndTheAreaEndReadsAsZero)
{
    e.AreaFormat[0] = 0x10;   // area 1, 16 bits
    e.Address[0] = 10;
    words.write(1, 10, 65531);
    words.write(1, 11, 9);
    // The word stays unsigned: -5 stored in 16 bits comes back as 65531, and the 9 in the next
    // word plays no part.
    EXPECT_EQ(ReadBar(e, 0, words).value, 65531);

    e.AreaFormat[0] = 0x11;
    e.Address[0] = registers::kWordsPerArea - 1;
    words.write(1, registers::kWordsPerArea - 1, 4);
    // The low word is the area's last one; the high word beyond it counts as 0, which leaves 4.
    EXPECT_EQ(ReadBar(e, 0, words).value, 4);
    e.Opt1[0] = 1;
    e.Param3[0] = 65535;   // past the area
    EXPECT_EQ(ReadBar(e, 0, words).maximum, 0);
}

} // namespace
