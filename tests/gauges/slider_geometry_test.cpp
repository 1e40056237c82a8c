// The slider's thumb position over its range and orientation, its groove and thumb shapes, and
// the range read from the element or its registers.
#include "screen_runtime/gauges/slider_geometry.h"

#include "screen_model/element_table.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using namespace gauges;

// Rows are filled by position: the six fields between name and start go to SliderThumbStart in
// this order, and an empty start means that no thumb is placed.
struct ThumbCase {
    const char *name;
    int length, thumb;
    // 64 bits wide because the last row's span, hi - lo = 4294967295, does not fit an int32_t.
    int64_t value, minimum, maximum;
    bool mirrored;
    std::optional<int> start;
};

// The expected starts follow 5 + (value - minimum) * (length - thumb - 10) / span. With 200 and 20
// the travel is 170, so 1 of 3 gives 170 / 3 = 56 and a start of 61. The result is then held
// between 5 and length - thumb - 5, and the upper limit wins when the two cross: 20 - 20 - 5 = -5.
TEST(SliderThumbStart, PlacesTheThumbByTheValuesShareOfTheSpan)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // 200 long with a thumb of 20: the thumb starts between 5 and 175.
    const ThumbCase cases[] = {
        {"the middle value", 200, 20, 50, 0, 100, false, 90},
        {"the minimum starts at 5", 200, 20, 0, 0, 100, false, 5},
        {"the maximum ends 5 before the end", 200, 20, 100, 0, 100, false, 175},
        {"right to left starts the minimum at the far end", 200, 20, 0, 0, 100, true, 175},
        {"right to left ends the maximum at 5", 200, 20, 100, 0, 100, true, 5},
        {"division truncates", 200, 20, 1, 0, 3, false, 61},
        {"below the minimum stays at 5", 200, 20, -40, 0, 100, false, 5},
        {"above the maximum stays at the end", 200, 20, 500, 0, 100, false, 175},
        {"a maximum below the minimum scales by a span of 10", 200, 20, 15, 10, 0, false, 90},
        {"an empty range places no thumb", 200, 20, 15, 10, 10, false, std::nullopt},
        {"a slider shorter than its thumb keeps the upper limit", 20, 20, 0, 0, 100, false, -5},
        {"the widest range does not overflow", 65535, 20, hi, lo, hi, false, 65510},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliderThumbStart(c.length, c.thumb, c.value, c.minimum, c.maximum, c.mirrored), c.start) << c.name;
}

class SliderPlanTest : public ::testing::Test {
protected:
    SliderPlanTest()
    {
        e.Style[0] = 20;   // thumb size
        e.Param1[0] = 100;
        e.Param2[0] = 0;
        e.ForeColor[0] = 0x111111;
        e.BackColor[0] = 0x222222;
        // Two colours of six hexadecimal digits each: the thumb's FF0000 first, then the groove's
        // 00FF00.
        e.Text2[0].assign("FF000000FF00");
    }
    // Must be declared before e, which is bound to *table while the members are initialised in
    // order.
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    registers::WordImage words;
};

TEST_F(SliderPlanTest, HorizontalGrooveAcrossTheMiddleAndAThumbPointingUp)
{
    e.Param3[0] = 0;
    // The middle value starts the thumb at 90, so it covers x 90 to 110 with its tip at 100. The
    // groove keeps 15 from either end and 4 to each side of the middle line, y = 20.
    const SliderPlan p = PlanSlider(e, 0, 200, 40, 50, ReadSliderRange(e, 0, words));
    EXPECT_EQ(p.background, 0x111111u);
    EXPECT_EQ(p.outline, 0x222222u);
    EXPECT_EQ(p.thumbColour, 0xFF0000u);
    EXPECT_EQ(p.grooveColour, 0x00FF00u);
    EXPECT_EQ(p.groove, (Rect{15, 16, 185, 24}));
    ASSERT_TRUE(p.thumb);
    EXPECT_EQ(*p.thumb, (std::array<Point, 5>{{{90, 10}, {90, 35}, {110, 35}, {110, 10}, {100, 5}}}));
}

TEST_F(SliderPlanTest, VerticalGrooveDownTheMiddleAndAThumbPointingRight)
{
    // The maximum lies at the top here, so the value 100 starts the thumb at y = 5 instead of 175.
    // The groove is the horizontal one with x and y exchanged.
    e.Param3[0] = 3;   // bottom to top
    const SliderPlan p = PlanSlider(e, 0, 40, 200, 100, ReadSliderRange(e, 0, words));
    EXPECT_EQ(p.groove, (Rect{16, 15, 24, 185}));
    ASSERT_TRUE(p.thumb);
    // N = 10, n' = 5, Q = 25; the maximum of a bottom-to-top slider is at the top.
    EXPECT_EQ(*p.thumb, (std::array<Point, 5>{{{5, 5}, {5, 25}, {30, 25}, {35, 15}, {30, 5}}}));
}

TEST_F(SliderPlanTest, AnOrientationAbove3DrawsOnlyTheBackground)
{
    e.Param3[0] = 4;
    const SliderPlan p = PlanSlider(e, 0, 200, 40, 50, ReadSliderRange(e, 0, words));
    EXPECT_FALSE(p.groove);
    EXPECT_FALSE(p.thumb);
}

TEST_F(SliderPlanTest, AnEmptyRangeKeepsTheGrooveWithoutAThumb)
{
    // Maximum and minimum are now both 0. That span cannot be divided by, so the thumb is left out
    // while the groove, which does not depend on the value, stays.
    e.Param1[0] = 0;
    const SliderPlan p = PlanSlider(e, 0, 200, 40, 50, ReadSliderRange(e, 0, words));
    EXPECT_TRUE(p.groove);
    EXPECT_FALSE(p.thumb);
}

TEST_F(SliderPlanTest, RegisterLimitsOfThe32BitFormatsAreSigned)
{
    e.AreaFormat[0] = 0x32;   // area 3, float format: 32 bits
    e.Opt2[0] = 1;            // minimum from the word in Param2's low half
    // The 0x10000 sits in the high half and must not reach the register address, which is 40.
    e.Param2[0] = 0x10000 + 40;
    e.Opt3[0] = 1;            // maximum from the word in Param1
    e.Param1[0] = 50;
    // The low word comes first: 0xFFCE and 0xFFFF join to 0xFFFFFFCE, which is -50 as a signed
    // integer, and 0x0000 and 0x0001 join to 65536. The float format sets the width here; the bits
    // are still read as an integer.
    words.write(3, 40, 0xFFCE);
    words.write(3, 41, 0xFFFF);
    words.write(3, 50, 0x0000);
    words.write(3, 51, 0x0001);
    const SliderRange r = ReadSliderRange(e, 0, words);
    EXPECT_EQ(r.minimum, -50);
    EXPECT_EQ(r.maximum, 65536);

    // The same registers read as single words: 0xFFCE is now 65486 rather than -50, and the 1 in
    // word 51 no longer counts towards the maximum.
    e.AreaFormat[0] = 0x30;   // 16 bits: one unsigned word
    const SliderRange narrow = ReadSliderRange(e, 0, words);
    EXPECT_EQ(narrow.minimum, 0xFFCE);
    EXPECT_EQ(narrow.maximum, 0);
}

} // namespace
