// The pieces the trends share: scale texts, the scale's labels, time texts, the short-text pens
// and the platform's rounding.
#include "screen_runtime/trends/trend_parts.h"
#include "tests/trends/trend_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace trends;
using trends_test::evenFonts;

// Checks the small helpers behind the trend plans one at a time, each against a table of inputs or
// a hand-computed result. ScaleText and RoundDiv turn integers into label texts and pixel
// distances, and AddScaleLabels places such texts down the scale. TimeText formats the time,
// ShortTextPen unpacks a pen from hex text, and AddPenSegment turns a pen and two points into
// strokes. The Add functions append to the caller's step list.
TEST(ScaleText, ShowsTheScaledValueWithItsDecimals)
{
    struct Case {
        const char *name;
        int64_t value;
        int decimals;
        const char *text;
    } cases[] = {
        {"no decimals", 1234, 0, "1234"},
        {"two decimals", 1234, 2, "12.34"},
        {"as many decimals as digits", 25, 2, "0.25"},
        {"fewer digits than decimals are padded", 5, 3, "0.005"},
        {"5 with two decimals is five hundredths", 5, 2, "0.05"},
        {"a negative below one keeps its zero", -5, 1, "-0.5"},
        {"a negative with fewer digits than decimals", -5, 2, "-0.05"},
        {"a negative above one", -1234, 2, "-12.34"},
        {"zero with decimals", 0, 2, "0.00"},
        {"four decimals insert nothing", 1234, 4, "1234"},
    };
    // The sign is set aside while zeros are added: -5 with two decimals becomes 005, then 0.05,
    // then -0.05. Four decimals get neither point nor padding.
    for (const Case &c : cases)
        EXPECT_EQ(ScaleText(c.value, c.decimals), c.text) << c.name;
}

TEST(RoundDiv, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        const char *name;
        int64_t n, d, q;
    } cases[] = {
        {"exact", 10, 5, 2},       {"half down to even", 77, 2, 38}, {"half up to even", 75, 2, 38},
        {"below half", 38, 10, 4}, {"negative half", -77, 2, -38},   {"negative denominator", 7, -2, -4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundDiv(c.n, c.d), c.q) << c.name;
}

TEST(ScaleLabels, RightAlignedFromTheMaximumDown)
{
    std::vector<gauges::PaintStep> steps;
    // Three labels make two intervals. The last label lands at 81, not at the 80 that twice a
    // rounded step of 40 would give.
    const ScaleSettings scale{.count = 3, .maximum = 100, .minimum = -20, .decimals = 1, .fontIndex = 0,
                              .characters = 5, .colour = 0x123456};
    ASSERT_TRUE(AddScaleLabels(steps, scale, 81, evenFonts(), 0));
    ASSERT_EQ(steps.size(), 3u);
    const gauges::Label expected[] = {
        {{(5 - 4) * 6, 0}, "10.0", 0x123456, 0},
        {{(5 - 3) * 6, 40}, "4.0", 0x123456, 0},   // 100 - 120 / 2
        {{(5 - 4) * 6, 81}, "-2.0", 0x123456, 0},
    };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<gauges::Label>(steps[i]), expected[i]) << i;
}

// A single label leaves count - 1 = 0 intervals, so the call returns false, and it must add no
// step before that. No labels at all is a success. The two calls share one list, so the last check
// covers both.
TEST(ScaleLabels, OneLabelWouldDivideByZero)
{
    std::vector<gauges::PaintStep> steps;
    EXPECT_FALSE(AddScaleLabels(steps, ScaleSettings{.count = 1, .maximum = 100}, 80, evenFonts(), 0));
    EXPECT_TRUE(AddScaleLabels(steps, ScaleSettings{.count = 0, .maximum = 100}, 80, evenFonts(), 0));
    EXPECT_TRUE(steps.empty());
}

// Odd formats add seconds, and the hour has no leading zero. Format 12 falls back to the default;
// it is not reduced to its low bits, which would give format 4.
TEST(TimeText, EveryFormatWithItsSeparators)
{
    const TrendTime t{2026, 3, 7, 9, 5, 4};
    struct Case {
        const char *name;
        int format;
        bool fullYear;
        const char *text;
    } cases[] = {
        {"hour and minute by default", 0, false, "9:05"},
        {"with seconds", 1, false, "9:05:04"},
        {"day", 2, false, "07 9:05"},
        {"day with seconds", 3, false, "07 9:05:04"},
        {"month and day", 4, false, "03-07 9:05"},
        {"month and day with seconds", 5, false, "03-07 9:05:04"},
        {"two-digit year", 6, false, "26-03-07 9:05"},
        {"two-digit year with seconds", 7, false, "26-03-07 9:05:04"},
        {"four-digit year", 7, true, "2026-03-07 9:05:04"},
        {"unknown format", 12, false, "9:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeText(t, c.format, c.fullYear), c.text) << c.name;
}

// Each field wraps one past its highest value: month 13 mod 13 is 00, day 33 mod 32 is 01, hour 25
// mod 24 is 1, second 62 mod 60 is 02.
TEST(TimeText, FieldsOutOfRangeWrap)
{
    EXPECT_EQ(TimeText({2026, 13, 33, 25, 61, 62}, 7, false), "26-00-01 1:01:02");
}

// The 20 hex characters are 2 for the packed byte, 6 for the colour, 8 for the maximum and 4 for
// the minimum. The minimum is a signed 16-bit value, so FFF6 is -10.
TEST(ShortTextPen, OneByteOfTypeStyleAndWidth)
{
    // 0xDA: type 3 (bits 6-7), style 3 (bits 3-5), width 2 (bits 0-2).
    const Pen pen = ShortTextPen("DA00FF00000003E8FFF6");
    EXPECT_EQ(pen.type, PenBars);
    EXPECT_EQ(pen.style, 3);
    EXPECT_EQ(pen.width, 2);
    EXPECT_EQ(pen.colour, 0x00FF00u);
    EXPECT_EQ(pen.maximum, 1000);
    EXPECT_EQ(pen.minimum, -10);
}

TEST(PenSegment, LinesMarksAndBars)
{
    struct Case {
        const char *name;
        int type;
        std::vector<gauges::Stroke> strokes;
    } cases[] = {
        {"line", PenLine, {{{1, 2}, {11, 5}, 3, 7, 1}}},
        {"one-pixel marks", PenDots, {{{1, 2}, {1, 3}, 3, 7, 1}, {{11, 5}, {11, 6}, 3, 7, 1}}},
        {"bars to the bottom", PenBars, {{{1, 2}, {1, 40}, 3, 7, 1}, {{11, 5}, {11, 40}, 3, 7, 1}}},
        {"off", PenOff, {}},
    };
    for (const Case &c : cases) {
        std::vector<gauges::PaintStep> steps;
        // The pen has colour 7, style 1 and width 3, which a stroke lists as width, colour, style.
        // Marks and bars give one stroke for each end of the segment, a line one for both; 40 is
        // the bottom that bars reach down to.
        AddPenSegment(steps, Pen{c.type, 7, 1, 3, 0, 0}, {1, 2}, {11, 5}, 40);
        std::vector<gauges::Stroke> strokes;
        for (const auto &s : steps)
            strokes.push_back(std::get<gauges::Stroke>(s));
        EXPECT_EQ(strokes, c.strokes) << c.name;
    }
}

} // namespace
