// The block trend and the XY plot: where each pen's samples lie in the registers, how a sample
// becomes a pixel, the axis texts, the register-named ranges and the 601-word copy.
#include "screen_runtime/trends/trend_plans.h"
#include "tests/trends/trend_fixture.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace trends;
using trends_test::kSlot;
using trends_test::strokesIn;
using trends_test::TrendFixture;

// Checks the drawing plans of both trends without painting: a test fills the element's table row,
// its text fields and the registers, calls plan() and compares the strokes, labels and boxes that
// come out. BlockTrend and XYTrend know where the settings of their trend lie. A plan is worked
// out from the registers as they stand at the call, so the words must be written first. Pens are
// told apart by colour, so the colours must differ. Pixels count downwards: a pen's minimum lies
// at the full height and its maximum at 0.
constexpr int kWidth = 110;
constexpr int kHeight = 80;
constexpr int kArea = 2;
constexpr uint16_t kFirst = 100;
constexpr uint32_t kPenColours[] = {0x0000AA, 0x00AA00, 0xAA0000};
// Month, day, hour, minute and second have one digit, so a time label shows which of them are
// padded.
const TrendTime kNow{2026, 3, 7, 9, 5, 4};

struct BlockTrend : TrendFixture {
    BlockTrend()
    {
        // The register area takes the high four bits; the low ones hold the number format, 0 for
        // 16-bit words.
        e().AreaFormat[kSlot] = kArea << 4;
        e().Address[kSlot] = kFirst;
        e().Opt1[kSlot] = 1;   // no axis
        e().Opt2[kSlot] = 1;   // no scale
    }
    void pen(int k, int type, uint32_t maximum, uint16_t minimum)
    {
        // The pens' fields lie 28 places apart, starting at 1, 29 and 57.
        const int base = 1 + 28 * k;
        field(base, static_cast<uint32_t>(type), 1);
        field(base + 1, kPenColours[k], 6);
        field(base + 9, maximum, 8);
        field(base + 17, minimum, 4);
    }
    // One count serves the pens together. It fills places 22 and 23, which are free behind the
    // first pen's minimum at 18 to 21.
    void points(int p) { field(22, static_cast<uint32_t>(p), 2); }
    TrendPlan plan() { return PlanBlockTrend(e(), kSlot, kWidth, kHeight, *words, fonts, kNow); }
};

// Neighbouring strokes share a point, so n strokes give n + 1 heights: the start of each and the
// end of the last. No strokes give an empty list.
std::vector<int> ysOf(const std::vector<gauges::Stroke> &strokes)
{
    std::vector<int> ys;
    for (const auto &s : strokes)
        ys.push_back(s.from.y);
    if (!strokes.empty())
        ys.push_back(strokes.back().to.y);
    return ys;
}

TEST(BlockTrendSamples, PensTakeTheirBlockByPosition)
{
    BlockTrend t;
    t.pen(0, PenLine, 100, 0);
    t.pen(2, PenLine, 100, 0);   // pen 2 is off: pen 3 still reads the third block
    t.points(3);
    const uint16_t block[] = {0, 50, 100, 7, 7, 7, 100, 25, 0};
    // Words 0 to 2 are pen 1's, 3 to 5 belong to the pen that is off and 6 to 8 to pen 3. The
    // sevens would give other heights if pen 3 moved up a block.
    for (uint16_t i = 0; i < 9; ++i)
        t.words->write(kArea, kFirst + i, block[i]);
    const TrendPlan plan = t.plan();
    const auto pen1 = strokesIn(plan.paint, kPenColours[0]);
    ASSERT_EQ(pen1.size(), 2u);
    EXPECT_EQ(pen1[0].from, (gauges::Point{0, 80}));
    // Three samples span 110 pixels in two steps of 55. On a range of 0 to 100 the sample 50 lies
    // at 80 - 50 * 80 / 100 = 40.
    EXPECT_EQ(pen1[0].to, (gauges::Point{55, 40}));
    EXPECT_EQ(pen1[1].to, (gauges::Point{110, 0}));
    EXPECT_EQ(ysOf(strokesIn(plan.paint, kPenColours[2])), (std::vector<int>{0, 60, 80}));
}

TEST(BlockTrendSamples, FormatsAndLimits)
{
    struct Case {
        const char *name;
        int format;
        uint16_t minimum;
        std::vector<uint16_t> words;   // the first sample; the second is 0
        // The expected height is 80 - (sample - minimum) * 80 / (100 - minimum), held at 0 for
        // samples above the maximum. With a minimum of 20 the sample 60 gives 80 - 40 * 80 / 80 =
        // 40.
        int y;
    } cases[] = {
        // Unsigned as the scale's minimum is, so that a sample stands where the scale names it.
        {"16-bit is unsigned: 65535 above the maximum at the top", 0, 0, {0xFFFF}, 0},
        {"16-bit within the range", 0, 0, {25}, 60},
        {"minimum subtracted", 0, 20, {60}, 40},
        {"above the maximum held at the top", 0, 0, {300}, 0},
        {"32-bit low word first", 1, 0, {0x0032, 0x0000}, 40},
        {"32-bit high word counts", 1, 0, {0x0000, 0x0001}, 0},
        {"float rounded to an integer", 2, 0,
         {static_cast<uint16_t>(std::bit_cast<uint32_t>(49.6f)), static_cast<uint16_t>(std::bit_cast<uint32_t>(49.6f) >> 16)}, 40},
        {"float NaN reads as 0", 2, 0, {0x0000, 0x7FC0}, 80},
    };
    for (const Case &c : cases) {
        BlockTrend t;
        // Format 0 is a 16-bit word, 1 a 32-bit number and 2 a float. The last two take two words
        // a sample, low word first.
        t.e().AreaFormat[kSlot] = static_cast<uint8_t>(kArea << 4 | c.format);
        t.pen(0, PenLine, 100, c.minimum);
        // Two points make one stroke, and its start is the sample under test.
        t.points(2);
        for (size_t i = 0; i < c.words.size(); ++i)
            t.words->write(kArea, static_cast<int>(kFirst + i), c.words[i]);
        const auto strokes = strokesIn(t.plan().paint, kPenColours[0]);
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        EXPECT_EQ(strokes[0].from.y, c.y) << c.name;
    }
}

TEST(BlockTrendSamples, RangeNamedByRegisters)
{
    BlockTrend t;
    // The top bit turns the rest into an address, so the limits come from registers 200 and 201 of
    // the trend's area: 100 and 20. The sample 60 lies halfway between them, at height 40.
    t.pen(0, PenLine, 0x80000000u | 200, 0x8000 | 201);
    t.points(2);
    t.words->write(kArea, 200, 100);
    t.words->write(kArea, 201, 20);
    t.words->write(kArea, kFirst, 60);
    const auto strokes = strokesIn(t.plan().paint, kPenColours[0]);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].from.y, 40);
}

TEST(BlockTrendSamples, ABlockPastTheCopyShowsWhatFits)
{
    BlockTrend t;
    t.e().AreaFormat[kSlot] = kArea << 4 | 1;
    for (int k = 0; k < 3; ++k)
        t.pen(k, PenLine, 100, 0);
    t.points(255);   // 255 x 2 x 3 words would pass the 601 of the copy
    const TrendPlan plan = t.plan();
    // One sample for each of the three pens takes 2 * 3 = 6 words, so 601 words hold 100 samples a
    // pen, which makes 99 strokes. The third pen gets as many as the first.
    EXPECT_EQ(strokesIn(plan.paint, kPenColours[0]).size(), 99u);
    EXPECT_EQ(strokesIn(plan.paint, kPenColours[2]).size(), 99u);
}

TEST(BlockTrendAxis, ValueLabelsWithTheirUnit)
{
    struct Case {
        const char *name;
        // The high hex digit is the number of labels, the low one the decimals. 0x31 asks for
        // three labels with one decimal, and the maximum of 100 then reads 10.0.
        int param5;
        // A character counts 6 pixels, and the last label ends at the right edge: "100 mm" starts
        // at 110 - 6 * 6 = 74, "10.0 mm" at 110 - 7 * 6 = 68. The middle label starts halfway
        // there.
        std::vector<gauges::Label> labels;
    } cases[] = {
        {"three labels",
         0x30,
         {{{0, 68}, "0 mm", 0x112233, 1}, {{37, 68}, "50 mm", 0x112233, 1}, {{74, 68}, "100 mm", 0x112233, 1}}},
        {"one decimal widens the last label",
         0x31,
         {{{0, 68}, "0.0 mm", 0x112233, 1}, {{34, 68}, "5.0 mm", 0x112233, 1}, {{68, 68}, "10.0 mm", 0x112233, 1}}},
        {"one label at the left", 0x10, {{{0, 68}, "0 mm", 0x112233, 1}}},
    };
    for (const Case &c : cases) {
        BlockTrend t;
        // Turns on the axis that the fixture's constructor turned off.
        t.e().Opt1[kSlot] = 0;
        t.e().Style[kSlot] = 0x1060;   // value axis in mm, font 0
        t.e().Param1[kSlot] = 100;
        t.e().Param2[kSlot] = 0x112233;
        t.e().Param5[kSlot] = static_cast<uint16_t>(c.param5);
        EXPECT_EQ(trends_test::stepsOf<gauges::Label>(t.plan().paint), c.labels) << c.name;
    }
}

TEST(BlockTrendAxis, TimeAxisRepeatsTheCurrentTime)
{
    BlockTrend t;
    t.e().Opt1[kSlot] = 0;
    t.e().Style[kSlot] = 0x0700;
    t.e().Param1[kSlot] = 100;
    t.e().Param5[kSlot] = 0x30;
    const auto labels = trends_test::stepsOf<gauges::Label>(t.plan().paint);
    ASSERT_EQ(labels.size(), 3u);
    for (const auto &label : labels)
        EXPECT_EQ(label.text, "2026-03-07 9:05:04");
    EXPECT_NE(labels[0].at.x, labels[2].at.x);
}

TEST(BlockTrendScale, MarginLabelsAndFrame)
{
    BlockTrend t;
    t.e().Opt2[kSlot] = 0;
    t.e().Flags[kSlot] = 0x1200;   // 2 labels, 1 decimal
    t.e().ForeColor[kSlot] = 0x00FFFF;
    // The scale has a maximum of its own, apart from the pens' limits. With one decimal 1000 reads
    // 100.0.
    t.field(85, 1000, 8);
    const TrendPlan plan = t.plan();
    const auto labels = trends_test::stepsOf<gauges::Label>(plan.paint);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], (gauges::Label{{0, 0}, "100.0", 0, 0}));
    // The labels end at the same right edge: "0.0" is two characters shorter than "100.0", so it
    // starts 2 * 6 = 12 pixels further in.
    EXPECT_EQ(labels[1], (gauges::Label{{12, 64}, "0.0", 0, 0}));
    const auto boxes = trends_test::stepsOf<gauges::Box>(plan.paint);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rect, (gauges::Rect{32, 0, kWidth, kHeight}));   // "1000" and a point: 5 characters
    EXPECT_EQ(boxes[1].pen, 0x00FFFFu);
}

TEST(BlockTrendScale, MarginFitsTheWidestLabel)
{
    // After the name come maximum, minimum, flags and the characters of the widest label. The
    // first hex digit of the flags is the decimals and the second the number of labels, so 20 with
    // 0x2200 reads 0.20, four characters.
    const trends_test::ScaleMarginCase cases[] = {
        {"a maximum of fewer digits than its decimals shows 0.20", 20, 0, 0x2200, 4},
        {"one decimal under ten", 5, 0, 0x1200, 3},
        {"the maximum's own text is the widest", 1000, 0, 0x1300, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BlockTrend t;
        t.e().Opt2[kSlot] = 0;
        t.e().Flags[kSlot] = c.flags;
        t.e().Param4[kSlot] = static_cast<uint16_t>(c.minimum);
        t.field(85, c.maximum, 8);
        const TrendPlan plan = t.plan();
        const auto boxes = trends_test::stepsOf<gauges::Box>(plan.paint);
        ASSERT_EQ(boxes.size(), 2u);
        // Four characters, for example, make a margin of 6 * 4 + 2 = 26 pixels.
        EXPECT_EQ(boxes[1].rect.left, 6 * c.characters + 2);
        trends_test::expectLabelsInMargin(trends_test::stepsOf<gauges::Label>(plan.paint), c.characters);
    }
}

TEST(BlockTrendVisibility, ConditionOnAWordOfTheTrendsArea)
{
    BlockTrend t;
    // The condition lies behind the third pen's fields, which end at 77: a switch at 78, the
    // register address at 79 and the value at 83.
    t.field(78, 1, 1);
    t.field(79, 0x40, 4);
    t.field(83, 3, 2);
    t.words->write(1, 0x40, 3);   // area 1 is not the trend's
    EXPECT_EQ(t.plan().visible, false);
    t.words->write(kArea, 0x40, 3);
    const TrendPlan shown = t.plan();
    EXPECT_EQ(shown.visible, true);
    EXPECT_TRUE(shown.paint.draws);
}

struct XYTrend : TrendFixture {
    static constexpr int W = 100;
    static constexpr int H = 50;
    XYTrend()
    {
        e().AreaFormat[kSlot] = kArea << 4;
        e().Address[kSlot] = kFirst;
    }
    // These fields fill a pen's 25 places without a gap, so the point count is kept in Param1 and
    // not among them. The limits are 16-bit here, with a pair for each axis.
    void pen(int k, int type, uint16_t xMax, uint16_t xMin, uint16_t yMax, uint16_t yMin)
    {
        const int base = 1 + 25 * k;
        field(base, static_cast<uint32_t>(type), 1);
        field(base + 1, kPenColours[k], 6);
        field(base + 9, xMax, 4);
        field(base + 13, xMin, 4);
        field(base + 17, yMax, 4);
        field(base + 21, yMin, 4);
    }
    // Writes the values one after another from the trend's first register, so the caller must list
    // them in register order.
    void block(std::initializer_list<uint16_t> values)
    {
        int i = 0;
        for (uint16_t v : values)
            words->write(kArea, kFirst + i++, v);
    }
    TrendPlan plan() { return PlanXYTrend(e(), kSlot, W, H, *words); }
};

TEST(XYTrendPoints, BeyondTheMaximaOnTheRightAndTopEdges)
{
    XYTrend t;
    t.pen(0, PenLine, 200, 0, 100, 0);
    t.e().Param1[kSlot] = 3;
    // X 100 of 200 lands at 50 of 100 pixels, and Y 50 of 100 at 25 of 50. The last point, 400 and
    // 300, passes both maxima and is held in the top right corner.
    t.block({0, 100, 400, /* Y */ 0, 50, 300});
    const auto strokes = strokesIn(t.plan().paint, kPenColours[0]);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].from, (gauges::Point{0, 50}));
    EXPECT_EQ(strokes[0].to, (gauges::Point{50, 25}));
    EXPECT_EQ(strokes[1].to, (gauges::Point{100, 0}));
}

TEST(XYTrendPoints, XBlocksOfAllPensComeBeforeTheYBlocks)
{
    XYTrend t;
    t.pen(0, PenLine, 100, 0, 100, 0);
    t.pen(1, PenDots, 100, 50, 100, 0);
    t.e().Param1[kSlot] = 2;
    // Two pens of two points fill words 100 to 107. If a pen's Y followed its own X, pen 1 would
    // take 20 and 100 as its heights.
    t.block({0, 100, /* pen 2 X */ 20, 100, /* pen 1 Y */ 100, 0, /* pen 2 Y */ 50, 50});
    const TrendPlan plan = t.plan();
    const auto line = strokesIn(plan.paint, kPenColours[0]);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].from, (gauges::Point{0, 0}));
    EXPECT_EQ(line[0].to, (gauges::Point{100, 50}));
    const auto dots = strokesIn(plan.paint, kPenColours[1]);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0], (gauges::Stroke{{0, 25}, {0, 26}, 0, kPenColours[1]}));   // 20 is below X min
    EXPECT_EQ(dots[1], (gauges::Stroke{{100, 25}, {100, 26}, 0, kPenColours[1]}));
}

TEST(XYTrendPoints, AnEmptyRangeEndsThePlanAfterTheGrid)
{
    XYTrend t;
    // X maximum and X minimum are equal, so the span to divide by is zero and the pen gets no
    // strokes.
    t.pen(0, PenLine, 100, 100, 100, 0);
    t.e().Param1[kSlot] = 3;
    t.e().Param3[kSlot] = 0x0304;
    t.e().ForeColor[kSlot] = 0x777777;
    const TrendPlan plan = t.plan();
    EXPECT_TRUE(strokesIn(plan.paint, kPenColours[0]).empty());
    const auto grid = strokesIn(plan.paint, 0x777777);
    // Four vertical lines come first, then three horizontal ones, so index 5 is the second
    // horizontal line.
    ASSERT_EQ(grid.size(), 7u);
    EXPECT_EQ(grid[1], (gauges::Stroke{{25, 0}, {25, 50}, 1, 0x777777}));
    EXPECT_EQ(grid[5], (gauges::Stroke{{0, 16}, {100, 16}, 1, 0x777777}));
}

} // namespace
