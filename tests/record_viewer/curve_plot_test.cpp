// The curve chart's arithmetic: label column, labels, page size and pages, curve points and lines.
#include "record_viewer/record_view/curve_plot.h"

#include <gtest/gtest.h>

namespace dabrin {
namespace {

// Records numbered from first, value column 3 + k holding values[k] of each record.
RecordGrid recordGrid(int first, const std::vector<std::vector<QString>> &values)
{
    // Row 0 holds no record, so record r lands in row r + 1 and the grid needs one row more than
    // there are records. Thirteen columns leave 3 to 12 for values: ten per record at most.
    RecordGrid grid;
    grid.resize(13, static_cast<int>(values.size()) + 1);
    for (size_t r = 0; r < values.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        // The sum is taken in 64 bits because one test starts at 2147483600 with 100 records, and
        // the last number, 2147483699, does not fit an int.
        grid.setCell(0, row, QString::number(int64_t{first} + static_cast<int64_t>(r)));
        // Date and time follow from the row, so a stamp tells which row was read: record 1002 of a
        // grid starting at 1000 is in row 3 and reads 2024-01-03 08:00:03.
        grid.setCell(1, row, QStringLiteral("2024-01-%1").arg(row, 2, 10, QLatin1Char('0')));
        grid.setCell(2, row, QStringLiteral("08:00:%1").arg(row % 60, 2, 10, QLatin1Char('0')));
        for (size_t k = 0; k < values[r].size(); ++k)
            grid.setCell(3 + static_cast<int>(k), row, values[r][k]);
    }
    return grid;
}

RecordGrid countingGrid(int records)
{
    std::vector<std::vector<QString>> values;
    for (int i = 0; i < records; ++i)
        values.push_back({QString::number(i)});
    return recordGrid(0, values);
}

// The axis's own maximum and minimum count only while no curve is in use.
ChartSettings axisOnly()
{
    ChartSettings s;
    for (CurveSettings &curve : s.curves)
        curve.mode = CurveMode::NotUsed;
    return s;
}

TEST(CurvePlot, LabelColumnAndPageSizeOfTheDefaults)
{
    const ChartSettings s;
    // Six characters for 1000.0 at 8 pixels plus 2 make the column 50 wide, and the remaining 850
    // of 900 pixels hold 85 records at 10 pixels apiece.
    EXPECT_EQ(labelLength(s), 6);
    EXPECT_EQ(labelColumnWidth(s), 50);
    EXPECT_EQ(pageSizeFor(s), 85);
    EXPECT_EQ(takePageSize(85, 86), 85) << "86 records take the page size";
    EXPECT_EQ(takePageSize(85, 85), 85) << "a page's worth of records takes it too";
    EXPECT_EQ(takePageSize(85, 50), 50) << "50 records as the first file show all of them, the last included";
    EXPECT_EQ(takePageSize(85, 1), 1) << "one record: a page of one point draws no line";
    EXPECT_EQ(takePageSize(85, 0), 0);

    // 10000 has five characters and -5 has two, yet the expected length is 6: a minimum below 0
    // adds room for a sign to the longest number. This font takes 14 pixels a character instead of
    // 8.
    ChartSettings negative = axisOnly();
    negative.yMin = -5;
    negative.decimals = 0;
    negative.yFont = 1;
    EXPECT_EQ(labelLength(negative), 6);
    EXPECT_EQ(labelColumnWidth(negative), 14 * 6 + 2);
    negative.noYLabels = true;
    EXPECT_EQ(labelColumnWidth(negative), 0);
    EXPECT_EQ(pageSizeFor(negative), 90);
}

TEST(CurvePlot, TheAxisReadsItsOwnMaximumAndMinimumWhileCurvesAreUsed)
{
    // Decimals place the point without scaling the stored value: 2000 with one decimal reads
    // 200.0. In the last case the distance below the maximum is what gets rounded, half to even: 2
    // × 32773 / 4 = 16386.5 becomes 16386, and 5 − 16386 gives -16381.
    struct Case {
        const char *name;
        int64_t maximum, minimum;
        int decimals;
        std::vector<QString> labels;
        int length;   // characters of the label column
    } cases[] = {
        {"maximum 2000 and minimum 0", 2000, 0, 0, {"2000", "1500", "1000", "500", "0"}, 4},
        {"the same with one decimal", 2000, 0, 1, {"200.0", "150.0", "100.0", "50.0", "0.0"}, 5},
        {"a minimum below 0", 1000, -1000, 0, {"1000", "500", "0", "-500", "-1000"}, 5},
        {"a minimum longer than the maximum keeps its column", 5, -32768, 0, {"5", "-8188", "-16381", "-24575", "-32768"}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three curves in use with scales of their own: none of them moves the axis.
        ChartSettings s;
        s.yMax = c.maximum;
        s.yMin = c.minimum;
        s.decimals = c.decimals;
        s.curves[1].full = 123456789;
        s.curves[1].zero = -5;
        std::vector<QString> texts;
        for (const ChartText &label : yLabels(s))
            texts.push_back(label.text);
        EXPECT_EQ(texts, c.labels);
        EXPECT_EQ(labelLength(s), c.length);
    }
}

TEST(CurvePlot, FiveDefaultLabelsTopToBottom)
{
    const ChartSettings s = axisOnly();
    const auto labels = yLabels(s);
    ASSERT_EQ(labels.size(), 5u);
    const char *texts[] = {"1000.0", "750.0", "500.0", "250.1", "0.1"};
    // The 320 pixels left put the labels 80 apart, at y 1, 81, 161, 241 and 321. In x they end
    // flush right in a column of six characters: 750.0 has five and starts at 1 × 8 + 1 = 9.
    const int span = 360 - (22 + 0 + 18);
    for (size_t w = 0; w < 5; ++w) {
        EXPECT_EQ(labels[w].text, QString::fromLatin1(texts[w])) << w;
        EXPECT_EQ(labels[w].at, QPoint((6 - int(labels[w].text.size())) * 8 + 1, int(w) * span / 4 + 1)) << w;
    }
    ChartSettings none = s;
    none.noYLabels = true;
    EXPECT_TRUE(yLabels(none).empty());
}

TEST(CurvePlot, LabelTexts)
{
    // Short numbers are padded with zeros and the sign stays in front of the padding. Plain
    // integer division by 10 would turn -5 into 0 and lose the sign that -0.5 must show.
    const struct {
        int64_t value;
        int decimals;
        const char *text;
    } cases[] = {
        {10000, 0, "10000"}, {10000, 1, "1000.0"}, {1, 1, "0.1"}, {2501, 3, "2.501"},
        {5, 3, "0.005"},   // fewer digits than decimals
        {-5, 1, "-0.5"}, {-2501, 2, "-25.01"}, {0, 2, "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(labelText(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << "/" << c.decimals;
}

TEST(CurvePlot, PagesOfAPrintRange)
{
    // The count comes from the distance between the two record numbers, rounded up to whole pages:
    // 1099 − 1010 = 89 takes two pages of 85, while 1085 − 1000 = 85 takes one.
    EXPECT_EQ(pageCount(1010, 1099, 85), 2);
    EXPECT_EQ(firstPrintPosition(1010, 1000, 85), 0) << "printing starts at the page of record 1000";
    // The position is rounded down to a page boundary counted from the first record: 1090 − 1000 =
    // 90 lies in the second page, which begins at 85.
    EXPECT_EQ(firstPrintPosition(1090, 1000, 85), 85);
    EXPECT_EQ(pageCount(1000, 1085, 85), 1);
    EXPECT_EQ(pageCount(1000, 1000, 85), std::nullopt);
    EXPECT_EQ(pageCount(1000, 1099, 0), std::nullopt);
    EXPECT_EQ(pageCountText(2, 85, Language::Chinese), QStringLiteral("2 / 每页打印数据点(85)"));
    EXPECT_EQ(pageCountText(2, 85, Language::English), QStringLiteral("2 / Page Dat Point(85)"));

    const RecordGrid grid = recordGrid(1000, {{"1"}, {"2"}, {"3"}});
    EXPECT_EQ(firstRecordNumber(grid), 1000);
    EXPECT_EQ(recordStamp(grid, 1000, 1002), QStringLiteral("2024-01-03 08:00:03"));
    EXPECT_EQ(recordStamp(grid, 1000, 999), QString());
    EXPECT_EQ(recordStamp(grid, 1000, 1003), QString()) << "past the last row";
    EXPECT_EQ(firstRecordNumber(RecordGrid{}), 0);
    EXPECT_EQ(firstRecordNumber(recordGrid(2147483600, std::vector<std::vector<QString>>(100))), 0)
        << "a range that would run past the largest int";
    EXPECT_EQ(firstRecordNumber(recordGrid(2147483000, std::vector<std::vector<QString>>(100))), 2147483000);
}

TEST(CurvePlot, CurvePointsAndTheModes)
{
    // base 99: value v of full 990 lies at e = round(v × 99 / 990) = v / 10.
    const RecordGrid grid = recordGrid(0, {{"100"}, {"200"}, {"-50"}, {"5000"}, {"55"}});
    // Points lie 10 pixels apart from x 50, with y = 99 − e: 100 gives e 10 and y 89, while 55
    // gives 5.5, rounded to 6, and y 93. Dots and bars are made for both ends of a segment, so
    // five points yield four segments and eight lines, the three inner points appearing twice.
    const struct {
        const char *name;
        CurveMode mode;
        int penWidth;
        std::vector<QLine> lines;
    } cases[] = {
        {"polyline, below zero and above full at the top", CurveMode::Polyline, 0,
         {{50, 89, 60, 79}, {60, 79, 70, 0}, {70, 0, 80, 0}, {80, 0, 90, 93}}},
        {"first point shifted by half the pen width", CurveMode::Polyline, 5,
         {{52, 89, 60, 79}, {60, 79, 70, 0}, {70, 0, 80, 0}, {80, 0, 90, 93}}},
        {"dots one pixel long", CurveMode::Dots, 0,
         {{50, 89, 50, 90}, {60, 79, 60, 80}, {60, 79, 60, 80}, {70, 0, 70, 1}, {70, 0, 70, 1}, {80, 0, 80, 1},
          {80, 0, 80, 1}, {90, 93, 90, 94}}},
        {"bars down to the base", CurveMode::Bars, 0,
         {{50, 89, 50, 99}, {60, 79, 60, 99}, {60, 79, 60, 99}, {70, 0, 70, 99}, {70, 0, 70, 99}, {80, 0, 80, 99},
          {80, 0, 80, 99}, {90, 93, 90, 99}}},
    };
    for (const auto &c : cases) {
        const CurveSettings curve{c.mode, 0xFF0000, 0, c.penWidth, 0, 990, 0};
        EXPECT_EQ(curveLines(curve, grid, DisplayFormat::Signed16, 0, 5, 50, 99), c.lines) << c.name;
    }
}

TEST(CurvePlot, WhatEndsACurve)
{
    // The third record breaks both columns, by a text in one and a number too large for an int in
    // the other, and a good record follows it. A curve that skipped the bad record instead of
    // ending there would have more than one line.
    const RecordGrid grid = recordGrid(0, {{"100", "1.4"}, {"200", "2.6"}, {"x", "1e30"}, {"300", "3"}});
    const CurveSettings first{CurveMode::Polyline, 0, 0, 0, 0, 990, 0};
    CurveSettings floats = first;
    floats.bufferPosition = 1;
    floats.full = 99;
    // Equal full and zero leave no span to divide by. The hexadecimal case stops at two records,
    // both readable numbers, so its empty result comes from the format and not from the text in
    // the third record.
    const struct {
        const char *name;
        CurveSettings curve;
        DisplayFormat format;
        int position;
        int pageSize;
        size_t lines;
    } cases[] = {
        {"a text that is no number ends it", first, DisplayFormat::Signed16, 0, 4, 1},
        {"past the last record", first, DisplayFormat::Signed16, 3, 4, 0},
        {"a page below two points draws nothing", first, DisplayFormat::Signed16, 0, 1, 0},
        {"zero span", CurveSettings{CurveMode::Polyline, 0, 0, 0, 0, 7, 7}, DisplayFormat::Signed16, 0, 4, 0},
        {"hexadecimal values are not drawn", first, DisplayFormat::Hex32, 0, 2, 0},
        {"floats rounded, a huge one ends it", floats, DisplayFormat::Float32, 0, 4, 1},
        {"not used", CurveSettings{}, DisplayFormat::Signed16, 0, 4, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(curveLines(c.curve, grid, c.format, c.position, c.pageSize, 0, 99).size(), c.lines) << c.name;
    EXPECT_EQ(curveLines(floats, grid, DisplayFormat::Float32, 0, 2, 0, 99), (std::vector<QLine>{{0, 98, 10, 96}}))
        << "1.4 and 2.6 round to 1 and 3";
}

TEST(CurvePlot, ChartPlanOfTheDefaults)
{
    ChartSettings s;
    // Curve 4 gets curve 1's column and scale so that their lines can be compared. Its pen width
    // of 3 makes the difference: 3 / 2 = 1 is the shift expected of the first point.
    s.curves[3] = CurveSettings{CurveMode::Polyline, 0x00FFFF, 1, 3, 0, 50000, 0};
    const RecordGrid grid = countingGrid(100);
    // The view starts at position 10, which is row 11 of the grid, hence 11/100 and the stamp
    // below. Ninety records remain from there, enough for 85 points joined by 84 lines.
    const ChartPlan plan = planChart(s, grid, DisplayFormat::Unsigned16, ChartView{10, 99, 85});
    EXPECT_EQ(plan.bitmap, QSize(902, 362));
    EXPECT_EQ(plan.xHeight, 18);
    EXPECT_EQ(plan.plotFrame, QRect(QPoint(50, 0), QPoint(902, 321)));
    EXPECT_EQ(plan.scrollBar, QRect(50, 341, 850, 18));
    ASSERT_TRUE(plan.xInfo);
    EXPECT_EQ(plan.xInfo->text, QStringLiteral("2024-01-11 / 08:00:11 (11/100)"));
    EXPECT_EQ(plan.xInfo->at, QPoint(50, 322));
    ASSERT_EQ(plan.gridLines.size(), 16u);
    // The order of the list matters here: index 1 is an upright line at 50 + 850 / 6 = 191, index
    // 7 a level one at 32, a tenth of 320.
    EXPECT_EQ(plan.gridLines[1], QLine(191, 0, 191, 320));
    EXPECT_EQ(plan.gridLines[7], QLine(50, 32, 901, 32));
    EXPECT_EQ(plan.curves[0].size(), 84u);
    EXPECT_EQ(plan.curves[0].front().p1(), QPoint(50, 319 - 0)) << "value 10 of 50000 rounds to the base";
    EXPECT_TRUE(plan.curves[4].empty());
    // Curve 4 as a polyline over the same column is drawn like curve 1, its first point shifted.
    ASSERT_EQ(plan.curves[3].size(), plan.curves[0].size());
    EXPECT_EQ(plan.curves[3].front().p1(), plan.curves[0].front().p1() + QPoint(1, 0));
    EXPECT_EQ(plan.curves[3].back(), plan.curves[0].back());

    const ChartPlan empty = planChart(s, countingGrid(50), DisplayFormat::Unsigned16, ChartView{0, 49, 0});
    EXPECT_EQ(empty.labels.size(), 5u) << "frame, grid and labels without a page size";
    EXPECT_EQ(empty.gridLines.size(), 16u);
    for (const auto &curve : empty.curves)
        EXPECT_TRUE(curve.empty());

    // Dropping the x text gives its 18 pixels to the plot: the frame's bottom moves from 321 to
    // 339.
    s.noGrid = s.noXInfo = true;
    const ChartPlan bare = planChart(s, grid, DisplayFormat::Unsigned16, ChartView{0, 99, 85});
    EXPECT_TRUE(bare.gridLines.empty());
    EXPECT_FALSE(bare.xInfo);
    EXPECT_EQ(bare.plotFrame.bottom(), 360 - 22 + 1);
}

} // namespace
} // namespace dabrin
