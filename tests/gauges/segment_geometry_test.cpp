// The seven-segment display: the digit table, the cells of numbers, dates and times, and the
// segments and marks of each cell.
#include "screen_runtime/gauges/segment_geometry.h"

#include "screen_model/element_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using namespace gauges;

// Writes the lit flags as 1 and 0 in table order, so a failed comparison shows which segment
// differs. A code without segments gives "none", which no digit can produce.
std::string segmentsText(int code)
{
    const auto lit = DigitSegments(code);
    if (!lit)
        return "none";
    std::string text;
    for (const bool on : *lit)
        text += on ? '1' : '0';
    return text;
}

TEST(DigitSegments, LightTheSegmentsOfEachDigit)
{
    // top, upper left, upper right, middle, lower left, lower right, bottom
    const char *expected[] = {"1110111", "0010010", "1011101", "1011011", "0111010",
                              "1101011", "1101111", "1010010", "1111111", "1111011"};
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ(segmentsText(digit), expected[digit]) << digit;
    // The point and the dash are cell codes too, but they have no segments; PlanSegments turns
    // them into marks instead.
    EXPECT_EQ(segmentsText(kDecimalPointCell), "none");
    EXPECT_EQ(segmentsText(-3), "none");
}

// The cells are listed from left to right, with the point and the minus as entries of their own.
struct NumberCase {
    const char *name;
    int32_t value;
    int digits, decimals;
    std::vector<int> cells;
};

// Any decimals add one cell to the digits, so 4 digits and 1 decimal make five cells, with the
// point one place from the right. With 1 digit and 3 decimals there are two cells; the point would
// lie left of the first, so both cells take digits.
TEST(NumberCells, FillFromTheRightWithLeadingZerosAndThePoint)
{
    constexpr int P = kDecimalPointCell;
    const NumberCase cases[] = {
        {"1234 with 4 digits and 1 decimal is 123.4", 1234, 4, 1, {1, 2, 3, P, 4}},
        {"5 is 000.5", 5, 4, 1, {0, 0, 0, P, 5}},
        {"two decimals", 1234, 4, 2, {1, 2, P, 3, 4}},
        {"digits past the cells are dropped", 12345, 3, 0, {3, 4, 5}},
        {"a negative value shows a minus before its digits", -5, 4, 1, {kDashCell, 0, 0, P, 5}},
        {"a negative value with two decimals", -1234, 5, 2, {kDashCell, 1, 2, P, 3, 4}},
        {"more decimals than digits place no point", 42, 1, 3, {4, 2}},
        {"no digits and no decimals is no cell", 7, 0, 0, {}},
        {"the most negative value does not overflow", std::numeric_limits<int32_t>::min(), 2, 0, {kDashCell, kDashCell}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberCells(c.value, c.digits, c.decimals), c.cells) << c.name;
}

// A positive value that is too long loses its high digits, but a negative one turns every cell
// into a dash, the point's cell included. The minus needs a cell of its own: -999 fills four,
// -1000 would need five. The lowest int32_t has ten digits, so it needs 11 cells, and its
// magnitude 2147483648 does not fit an int32_t.
TEST(NumberCells, NegativeValueThatDoesNotFitShowsDashesNeverAnotherNumber)
{
    constexpr int P = kDecimalPointCell;
    constexpr int D = kDashCell;
    const NumberCase cases[] = {
        {"-1234 in 4 cells would read -234", -1234, 4, 0, {D, D, D, D}},
        {"-999 just fits 4 cells", -999, 4, 0, {D, 9, 9, 9}},
        {"-1000 in 4 cells", -1000, 4, 0, {D, D, D, D}},
        {"-1234 in 4 digits and 1 decimal would read -23.4", -1234, 4, 1, {D, D, D, D, D}},
        {"-123 in 4 digits and 1 decimal is -12.3", -123, 4, 1, {D, 1, 2, P, 3}},
        {"a minus in the only cell", -5, 1, 0, {D}},
        {"the point in the first cell leaves the minus no room", -5, 1, 1, {D, D}},
        {"the lowest value in 10 cells", std::numeric_limits<int32_t>::min(), 10, 0, {D, D, D, D, D, D, D, D, D, D}},
        {"the lowest value in 11 cells", std::numeric_limits<int32_t>::min(), 11, 0, {D, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberCells(c.value, c.digits, c.decimals), c.cells) << c.name;
}

// Month, day, hour, minute and second take two cells each, so 7:05 starts 0, 7, colon, 0, 5. The
// separators are cells as well: a date has ten cells, a time eight.
TEST(ClockCells, DateWithDashesAndTimeWithColons)
{
    const drawing::ClockReading clock{2024, 3, 9, 7, 5, 30, 6};
    EXPECT_EQ(DateCells(clock), (std::vector<int>{2, 0, 2, 4, kDashCell, 0, 3, kDashCell, 0, 9}));
    EXPECT_EQ(TimeCells(clock), (std::vector<int>{0, 7, kColonCell, 0, 5, kColonCell, 3, 0}));
}

TEST(CellWidth, SharesTheWidthLessGapsAndBorders)
{
    EXPECT_EQ(CellWidth(100, 5, 2), 17);   // (100 - 4 x 2 - 4) div 5
    // A single cell has no gap beside it, so the gap of 50 does not count: 100 - 0 - 4 = 96.
    EXPECT_EQ(CellWidth(100, 1, 50), 96);
    // No cells means no width to share, and the result is empty instead of a division by zero.
    EXPECT_EQ(CellWidth(100, 0, 2), std::nullopt);
}

TEST(CellSegments, FollowTheCellsCornersAndThickness)
{
    // x0 2, cell 17 wide, thickness 3, image 40 high: h 36, E 18, G 4, X 16, J 20, K 1.
    const auto s = CellSegments(2, 17, 3, 40, 1, 2, *DigitSegments(7));
    EXPECT_EQ(s[0], (Polygon{{{2, 2}, {18, 2}, {16, 4}, {4, 4}}, 1}));
    EXPECT_EQ(s[1], (Polygon{{{2, 2}, {4, 4}, {4, 19}, {2, 20}}, 2}));
    EXPECT_EQ(s[2], (Polygon{{{18, 2}, {18, 20}, {16, 19}, {16, 4}}, 1}));
    // The middle segment is a hexagon around J = 20 that reaches K = 1 row up and down, from 19 to
    // 21.
    EXPECT_EQ(s[3], (Polygon{{{2, 20}, {4, 19}, {16, 19}, {18, 20}, {16, 21}, {4, 21}}, 2}));
    EXPECT_EQ(s[4], (Polygon{{{2, 20}, {4, 21}, {4, 35}, {2, 37}}, 2}));
    EXPECT_EQ(s[5], (Polygon{{{18, 20}, {18, 37}, {16, 35}, {16, 21}}, 1}));
    EXPECT_EQ(s[6], (Polygon{{{2, 37}, {4, 35}, {16, 35}, {18, 37}}, 2}));
}

// Plans element 0 in a 100 by 40 image. The clock is fixed, so date and time cells do not depend
// on when the test runs.
class PlanSegmentsTest : public ::testing::Test {
protected:
    PlanSegmentsTest()
    {
        e.BackColor[0] = 0x000000;
        e.ForeColor[0] = 0x202020;   // unlit
        e.Param1[0] = 0x0000FF;      // lit
        e.Style[0] = 2;              // gap
        e.Param4[0] = 3;             // thickness
    }
    SegmentPlan plan(int32_t value) { return PlanSegments(e, 0, 100, 40, value, clock); }

    // Must stay declared before e: members are initialised in declaration order, and e refers to
    // the table this pointer owns.
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    drawing::ClockReading clock{2024, 3, 9, 7, 5, 30, 6};
};

TEST_F(PlanSegmentsTest, ANumberDrawsItsDigitCellsAndThePointBetween)
{
    // The high byte holds the digits and the low byte the decimals: 0x0401 is 4 digits and 1
    // decimal, so 1234 shows as 123.4.
    e.Param3[0] = 0x0401;
    const SegmentPlan p = plan(1234);
    // The point is a mark and adds no polygon. Polygon indexes therefore count digit cells only:
    // the last digit is group 3, although it stands in cell 4 at x0 = 2 + 4 x 19 = 78.
    EXPECT_EQ(p.polygons.size(), 4u * 7u);
    // Five cells 17 wide with gaps of 2: the point is cell 3 at x0 = 59, centred at 66.
    EXPECT_EQ(p.marks, (std::vector<Rect>{{66, 33, 69, 36}}));
    // The last cell starts at 78; a 4 has no top segment.
    EXPECT_EQ(p.polygons[3 * 7].points.front(), (Point{78, 2}));
    EXPECT_EQ(p.polygons[3 * 7].brush, 0x202020u);
    EXPECT_EQ(p.polygons[0 * 7 + 2].brush, 0x0000FFu);   // 1: upper right lit
}

TEST_F(PlanSegmentsTest, TimeModeDrawsTwoColonsOfTwoSquares)
{
    // Mode 2 shows the clock, not the value. Eight cells less two colons leave six digits.
    e.Param5[0] = 2;
    const SegmentPlan p = plan(0);
    EXPECT_EQ(p.polygons.size(), 6u * 7u);
    // Each colon gives its upper square and then its lower one, so marks 0 and 1 belong to the
    // first colon.
    ASSERT_EQ(p.marks.size(), 4u);
    // h 36: the squares at rows 36 x 3 div 10 = 10 and 36 x 7 div 10 = 25.
    EXPECT_EQ(p.marks[0].top, 10);
    EXPECT_EQ(p.marks[1].top, 25);
    EXPECT_EQ(p.marks[0].bottom - p.marks[0].top, 3);
}

TEST_F(PlanSegmentsTest, DateModeDrawsDashesAcrossTheMiddle)
{
    e.Param5[0] = 1;
    const SegmentPlan p = plan(0);
    EXPECT_EQ(p.polygons.size(), 8u * 7u);
    // The dash in cell 4 starts at 38 + 2 = 40 and ends at 43, two columns short of the cell's end
    // at 45.
    ASSERT_EQ(p.marks.size(), 2u);
    // Ten cells: (100 - 18 - 4) div 10 = 7 wide, the first dash in cell 4 at x0 = 38.
    EXPECT_EQ(p.marks[0], (Rect{40, 18, 43, 21}));
}

TEST_F(PlanSegmentsTest, NoCellsOrAnUnknownModeDrawOnlyTheBackground)
{
    e.Param3[0] = 0;
    EXPECT_TRUE(plan(5).polygons.empty());
    // Four digits are valid again, so only the unknown mode can be what leaves this plan empty.
    e.Param3[0] = 0x0400;
    e.Param5[0] = 3;
    const SegmentPlan p = plan(5);
    EXPECT_TRUE(p.polygons.empty());
    EXPECT_TRUE(p.marks.empty());
}

TEST_F(PlanSegmentsTest, TransparentWithOpt2)
{
    e.Param3[0] = 0x0100;
    EXPECT_FALSE(plan(1).transparent);
    e.Opt2[0] = 1;
    EXPECT_TRUE(plan(1).transparent);
}

TEST_F(PlanSegmentsTest, ExtremeCellsAndGapsStayBounded)
{
    e.Param3[0] = 0xFFFF;   // 255 digits and 255 decimals: 256 cells
    e.Style[0] = 0xFFFF;
    e.Param4[0] = 0xFFFF;
    const SegmentPlan p = plan(-1);
    // Only the upper bound is fixed: seven polygons for each of at most 256 cells. Which of them
    // are drawn at such sizes is left open.
    EXPECT_LE(p.polygons.size(), 256u * 7u);
}

} // namespace
