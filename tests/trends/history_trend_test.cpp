// The history trend's plan: the page and cursor moves against the record count, the request it
// loads with, the time line and the pens' points.
#include "screen_runtime/trends/trend_plans.h"
#include "tests/trends/trend_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using namespace trends;
using trends_test::kSlot;
using trends_test::strokesIn;
using trends_test::TrendFixture;

// Drives PlanHistoryTrend on an element set up field by field and checks the paint steps it
// returns, the scroll bar it moves and the request it hands to its loader. The cases go through
// HistoryTrend::plan, whose loader notes the request and answers with the fixture's own curve
// slot. A visible trend first moves its page by the count kept in Param1, then loads, then settles
// the bar and Param1 by the count in slot[6], so a test of a later refresh sets both counts.
// Samples start at slot[15], and pen strokes are told apart by colour.
constexpr int kWidth = 121;    // margin 20 (scale maximum "100" in 6-pixel characters) + 100 + 1
constexpr int kHeight = 100;
constexpr int kMargin = 20;
constexpr uint32_t kFore = 0x0000FF;
constexpr uint32_t kPen1 = 0x00AA00;

// The request and buffer stay empty until the loader runs, which is how a test sees that a plan
// ended before loading. The plan writes back to Param1 and Address, so looping tests build a new
// object for each case.
struct HistoryTrend : TrendFixture {
    records::TrendSlot slot{};
    std::optional<records::TrendRequest> request;
    std::optional<uint8_t> buffer;

    HistoryTrend()
    {
        e().Width[kSlot] = kWidth;
        e().Height[kSlot] = kHeight;
        e().ForeColor[kSlot] = kFore;
        e().Opt1[kSlot] = 1;   // no time line unless a test wants one
        // The record buffer's number, which the loader receives as its first argument.
        e().Param5[kSlot] = 3;
        // The scale maximum is eight hex digits from position 85. It sets the margin even when no
        // scale label is asked for: 3 characters * 6 + 2 = 20.
        field(85, 100, 8);
    }

    // The bar is changed in place and the element keeps what the plan wrote, so a second call goes
    // on from the first. The 4 comes back as the request's slot number.
    TrendPlan plan(ScrollState &bar)
    {
        return PlanHistoryTrend(e(), kSlot, kWidth, kHeight, *words, fonts, 4, bar,
                                [this](uint8_t b, const records::TrendRequest &r) {
                                    buffer = b;
                                    request = r;
                                    return &slot;
                                });
    }

    void linePen1(int64_t maximum, int64_t minimum)
    {
        field(1, PenLine, 1);
        field(2, kPen1, 6);
        field(9, 1, 1);
        field(10, static_cast<uint32_t>(maximum), 8);
        // The cast keeps a negative minimum to four digits, so -10 becomes FFF6. Uncast it would
        // print as FFFFFFF6, and field() copies only the leading four characters, FFFF, which is
        // -1.
        field(18, static_cast<uint16_t>(minimum), 4);
    }
};

// The page moves twice in a refresh. Before the load it follows the old count: 50 creeps to 51,
// and 80 jumps to 90, whose 11 records 90 to 100 are the last page. After the load it follows the
// new count: 40 records seen for the first time put the bar at 40 - 11 = 29 although record 1 was
// requested, and 8 records shrink it to one page at 0 although 61 was requested.
TEST(HistoryTrendPage, MovesWithTheRecordCount)
{
    struct Case {
        const char *name;
        ScrollState before;
        // The count left by the previous refresh; 0 makes this the first one.
        int32_t seen;        // Param1
        int32_t records;
        int first;           // asked for
        int max, position;   // afterwards
    } cases[] = {
        {"buffer within one page, first refresh", {11, 11, 0, "First"}, 0, 5, 1, 11, 0},
        {"scrolled back more than 10 creeps forward", {100, 11, 50, ""}, 100, 100, 51, 100, 51},
        {"within 10 of the end jumps to the last page", {100, 11, 80, ""}, 100, 100, 90, 100, 90},
        {"first refresh of a long buffer shows its end", {11, 11, 0, "First"}, 0, 40, 1, 40, 29},
        {"a page that outgrows the buffer goes back to one page", {100, 11, 60, ""}, 100, 8, 61, 11, 0},
    };
    for (const Case &c : cases) {
        HistoryTrend t;
        t.e().Param1[kSlot] = c.seen;
        t.slot[6] = c.records;
        ScrollState bar = c.before;
        t.plan(bar);
        ASSERT_TRUE(t.request) << c.name;
        EXPECT_EQ(t.request->first, c.first) << c.name;
        EXPECT_EQ(t.request->count, 11) << c.name;
        EXPECT_EQ(t.request->slot, 4) << c.name;
        EXPECT_EQ(t.buffer, 3) << c.name;
        EXPECT_EQ(bar.max, c.max) << c.name;
        EXPECT_EQ(bar.position, c.position) << c.name;
        EXPECT_EQ(bar.hint, "") << c.name;
        EXPECT_EQ(t.e().Param1[kSlot], c.records) << c.name;
    }
}

// An empty buffer resets the cursor at any refresh, a buffer shorter than the page of 11 only when
// Param1 is still 0. Later refreshes must keep the cursor, or it would jump back from where it was
// put.
TEST(HistoryTrendPage, CursorResetsToTheLeftOnlyForShortBuffers)
{
    struct Case {
        const char *name;
        int32_t seen;
        int32_t records;
        uint16_t address;
    } cases[] = {
        {"empty buffer", 7, 0, 0},
        {"short buffer on the first refresh", 0, 5, 0},
        {"short buffer later keeps the cursor", 5, 5, 75},
        {"long buffer keeps the cursor", 0, 40, 75},
    };
    for (const Case &c : cases) {
        HistoryTrend t;
        t.e().Address[kSlot] = 75;
        t.e().Param1[kSlot] = c.seen;
        t.slot[6] = c.records;
        ScrollState bar{11, 11, 0, ""};
        t.plan(bar);
        EXPECT_EQ(t.e().Address[kSlot], c.address) << c.name;
    }
}

TEST(HistoryTrendRequest, CursorRecordValueTypeAndPenOffsets)
{
    HistoryTrend t;
    t.linePen1(100, 0);
    // The pens' settings lie 28 characters apart: pen 1 from position 1, pen 2 from 29, pen 3 from
    // 57. The value offsets do not follow that spacing but sit side by side in two-digit fields
    // from position 22.
    t.field(29, PenDots, 1);
    t.field(22, 4, 2);   // pen 1 at value 4
    t.field(24, 6, 2);   // pen 2 at value 6
    t.field(26, 2, 1);   // pen 3 is off: its offset is not passed
    t.e().AreaFormat[kSlot] = 2;
    t.e().Flags[kSlot] = 0x2000;          // 2 decimals, which also widens the margin by one
    // Steps here are between 9 and 10 pixels wide, so 35 pixels lie past record 3 but short of
    // record 4. The cursor takes the record it has passed, not the nearest.
    t.e().Address[kSlot] = kMargin + 6 + 35;
    t.slot[6] = 50;
    t.e().Param1[kSlot] = 50;
    ScrollState bar{50, 11, 0, ""};
    t.plan(bar);
    ASSERT_TRUE(t.request);
    EXPECT_EQ(t.request->cursor, 3);
    EXPECT_EQ(t.request->valueType, 2);
    EXPECT_EQ(t.request->decimals, 2);
    EXPECT_EQ(t.request->penOffsets, (std::array<int8_t, 5>{4, 6, -1, -1, -1}));
}

TEST(HistoryTrendRequest, AWidePageAsksForNoMoreThanASlotHolds)
{
    HistoryTrend t;
    t.slot[6] = 1000;
    t.e().Param1[kSlot] = 1000;
    // The request's count is normally the bar's page size, 11 elsewhere; a page of 300 has to be
    // cut to the slot's limit.
    ScrollState bar{1000, 300, 0, ""};
    t.plan(bar);
    ASSERT_TRUE(t.request);
    EXPECT_EQ(t.request->count, records::kMaxTrendCount);
}

TEST(HistoryTrendTimeLine, CursorTimeRecordNumberAndPenValues)
{
    HistoryTrend t;
    t.linePen1(100, 0);
    t.e().Opt1[kSlot] = 0;
    // Bits 8 and up choose the time format; 7 is a two-digit year with seconds.
    t.e().Style[kSlot] = 0x0700;
    t.e().Param2[kSlot] = 0x445566;
    t.e().Address[kSlot] = kMargin + 35;   // record 3 of the page
    t.e().Param1[kSlot] = 30;
    t.slot[6] = 30;
    // Pen 1's value at the cursor. The samples from slot[15] stay 0, so the 42 in the text can
    // come only from here.
    t.slot[10] = 42;
    // The cursor record's time, from year to second, fills the first six entries.
    for (size_t i = 0; i < 6; ++i)
        t.slot[i] = std::array<int32_t, 6>{2026, 12, 16, 9, 5, 7}[i];
    ScrollState bar{30, 11, 19, ""};
    const TrendPlan plan = t.plan(bar);
    const auto labels = trends_test::stepsOf<gauges::Label>(plan.paint);
    ASSERT_EQ(labels.size(), 1u);
    // Page 20, record 3 of it, counted from 1.
    EXPECT_EQ(labels[0], (gauges::Label{{kMargin, kHeight - 14 - 20}, "26-12-16 9:05:07 [24/30] 1)42; ", 0x445566, 1}));

    // Opt3 drops the pen values and leaves the time and the record number.
    t.e().Opt3[kSlot] = 1;
    bar = {30, 11, 19, ""};
    const auto bare = trends_test::stepsOf<gauges::Label>(t.plan(bar).paint);
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(bare.back().text, "26-12-16 9:05:07 [24/30]");
}

TEST(HistoryTrendPens, SamplesMapOntoThePlotAndBelowIt)
{
    HistoryTrend t;
    t.linePen1(100, 0);
    t.e().Param1[kSlot] = 5;
    t.slot[6] = 5;
    // A sample's distance from the bottom is value * 77 / 100: 50 gives 38.5, rounded to 38, so y
    // is 77 - 38 = 39. 200 would lie above the plot and is held at 0, while -50 is not held and
    // runs on to 77 + 38 = 115.
    const int32_t samples[] = {0, 50, 100, 200, -50};
    for (size_t i = 0; i < 5; ++i)
        t.slot[15 + i] = samples[i];
    ScrollState bar{11, 11, 0, ""};
    const TrendPlan plan = t.plan(bar);
    // The plot is 78 high; the cursor takes its last row, so values span 77 pixels.
    const int y[] = {77, 39, 0, 0, 115};   // halves to the even neighbour
    const auto strokes = strokesIn(plan.paint, kPen1);
    ASSERT_EQ(strokes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strokes[static_cast<size_t>(i)].from, (gauges::Point{kMargin + 10 * i, y[i]})) << i;
        EXPECT_EQ(strokes[static_cast<size_t>(i)].to, (gauges::Point{kMargin + 10 * (i + 1), y[i + 1]})) << i;
    }
}

TEST(HistoryTrendPens, ASampleFarBelowANarrowRangeStaysBelowThePlot)
{
    // One step of range turns the lowest int into a distance of 77 times the int range; a line, a
    // dot mark one pixel further and a bar all keep their points within an int.
    for (const int type : {PenLine, PenDots, PenBars}) {
        HistoryTrend t;
        t.linePen1(1, 0);
        // Replaces the line type set by linePen1 and leaves its other fields alone.
        t.field(1, static_cast<uint32_t>(type), 1);
        t.e().Param1[kSlot] = 2;
        t.slot[6] = 2;
        t.slot[15] = 1;
        t.slot[16] = std::numeric_limits<int32_t>::min();
        ScrollState bar{11, 11, 0, ""};
        const auto strokes = strokesIn(t.plan(bar).paint, kPen1);
        ASSERT_FALSE(strokes.empty()) << type;
        const gauges::Stroke &last = strokes.back();
        // A bar runs from its sample to the plot's bottom, so the sample is its start. For a line
        // or a mark the lower end is the one to bound.
        const int y = type == PenBars ? last.from.y : std::max(last.from.y, last.to.y);
        EXPECT_GT(y, 77 * 1000) << type;
        EXPECT_LT(y, std::numeric_limits<int>::max() / 2) << type;
        EXPECT_EQ(strokes.front().from.y, 0) << type;
    }
}

TEST(HistoryTrendPens, SeriesOfLaterPensFollowThePageSize)
{
    HistoryTrend t;
    t.field(57, PenLine, 1);        // pen 3
    t.field(58, 0x0000AA, 6);
    t.field(66, 10, 8);
    t.e().Param1[kSlot] = 2;
    t.slot[6] = 2;
    // Each pen's series takes a full page of 11 entries even when the pen is off or only 2 records
    // exist, so pen 3 starts at 15 + 22 = 37.
    t.slot[15 + 2 * 11] = 10;
    t.slot[15 + 2 * 11 + 1] = 0;
    ScrollState bar{11, 11, 0, ""};
    const auto strokes = strokesIn(t.plan(bar).paint, 0x0000AA);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].from.y, 0);
    EXPECT_EQ(strokes[0].to.y, 77);
}

TEST(HistoryTrendPens, MaximumFromAWordOfArea1)
{
    HistoryTrend t;
    t.linePen1(300, 0);       // the maximum's field names word 300
    // Makes the maximum's field a word address instead of a value. Taken as the value 300, it
    // would put both samples at the top.
    t.field(50, 1, 2);
    // The low word comes first: 0x86A0 + 0x0001 * 65536 = 100000.
    t.words->write(1, 300, 0x86A0);
    t.words->write(1, 301, 0x0001);   // 100000 with a 32-bit value type
    t.e().AreaFormat[kSlot] = 1;
    t.e().Param1[kSlot] = 2;
    t.slot[6] = 2;
    t.slot[15] = 50000;
    t.slot[16] = 100000;
    ScrollState bar{11, 11, 0, ""};
    const auto strokes = strokesIn(t.plan(bar).paint, kPen1);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].from.y, 77 - 38);   // 38.5 to the even neighbour
    EXPECT_EQ(strokes[0].to.y, 0);
}

// Scale labels come before the load, and the cursor before the pens. One label divides by count -
// 1 = 0 and so prevents the load; equal pen limits divide by a range of 0 after the cursor is
// already drawn.
TEST(HistoryTrendFailures, DivisionsEndThePlanWhereTheyComeKeepingWhatCameBefore)
{
    {
        HistoryTrend t;
        t.e().Flags[kSlot] = 0x0100;   // one scale label
        t.slot[6] = 5;
        ScrollState bar{11, 11, 0, ""};
        const TrendPlan plan = t.plan(bar);
        EXPECT_TRUE(plan.paint.draws);
        EXPECT_EQ(plan.paint.steps.size(), 1u) << "only the background";
        EXPECT_FALSE(t.request) << "no page loaded";
    }
    {
        HistoryTrend t;
        t.linePen1(7, 7);
        t.e().Param1[kSlot] = 5;
        t.slot[6] = 5;
        ScrollState bar{11, 11, 0, ""};
        const TrendPlan plan = t.plan(bar);
        EXPECT_TRUE(strokesIn(plan.paint, kPen1).empty());
        EXPECT_EQ(strokesIn(plan.paint, kFore).size(), 1u) << "the cursor stays";
        EXPECT_EQ(bar.max, 11);
    }
}

// The margin adds up the maximum's digits, a sign if the minimum is negative and a point if there
// are decimals. For 100 and -20 with one decimal that is 3 + 1 + 1 = 5, although "10.0" and "-2.0"
// need only 4.
TEST(HistoryTrendScale, MarginFitsTheWidestLabel)
{
    const trends_test::ScaleMarginCase cases[] = {
        {"a maximum of fewer digits than its decimals shows 0.20", 20, 0, 0x2200, 4},
        {"and a negative minimum -0.05", 20, -5, 0x2200, 5},
        {"the maximum, a sign and a point are the widest", 100, -20, 0x1200, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HistoryTrend t;
        t.e().Flags[kSlot] = c.flags;
        t.e().Param4[kSlot] = static_cast<uint16_t>(c.minimum);
        t.field(85, c.maximum, 8);
        EXPECT_EQ(ScaleMargin(t.e(), kSlot, t.fonts), 6 * c.characters + 2);
        ScrollState bar{11, 11, 0, ""};
        const auto labels = trends_test::stepsOf<gauges::Label>(t.plan(bar).paint);
        ASSERT_EQ(labels.size(), 2u);
        trends_test::expectLabelsInMargin(labels, c.characters);
    }
}

TEST(HistoryTrendVisibility, HiddenWhileItsWordDiffers)
{
    HistoryTrend t;
    t.field(78, 1, 1);
    t.field(79, 0x20, 4);
    t.field(83, 5, 2);
    t.e().Param1[kSlot] = 9;
    ScrollState bar{11, 11, 3, "First"};
    TrendPlan plan = t.plan(bar);
    EXPECT_EQ(plan.visible, false);
    EXPECT_FALSE(plan.paint.draws);
    // Hiding clears the count, so the refresh that shows the trend again is treated as a first
    // one.
    EXPECT_EQ(t.e().Param1[kSlot], 0);
    EXPECT_FALSE(t.request);
    EXPECT_EQ(bar.position, 3);

    t.words->write(1, 0x20, 5);
    plan = t.plan(bar);
    EXPECT_EQ(plan.visible, true);
    EXPECT_TRUE(plan.paint.draws);
}

TEST(HistoryTrendFrame, GridAndCursorInTheForegroundColour)
{
    HistoryTrend t;
    // A 0 at position 99 turns the grid on.
    t.field(99, 0, 1);
    t.e().Param3[kSlot] = 0x0205;   // 5 vertical, 2 horizontal lines
    t.e().Address[kSlot] = 5;       // left of the plot: the cursor keeps to its edge
    t.e().Param1[kSlot] = 20;
    t.slot[6] = 20;
    ScrollState bar{20, 11, 9, ""};
    const auto strokes = strokesIn(t.plan(bar).paint, kFore);
    // Five vertical lines, 100 / 5 = 20 pixels apart, then two horizontal ones, 78 / 2 = 39 apart,
    // then the cursor, 2 wide and last.
    ASSERT_EQ(strokes.size(), 8u);
    EXPECT_EQ(strokes[1], (gauges::Stroke{{kMargin + 20, 0}, {kMargin + 20, 78}, 1, kFore}));
    EXPECT_EQ(strokes[6], (gauges::Stroke{{kMargin, 39}, {kWidth, 39}, 1, kFore}));
    EXPECT_EQ(strokes[7], (gauges::Stroke{{kMargin, 0}, {kMargin, 78}, 2, kFore}));
}

} // namespace
