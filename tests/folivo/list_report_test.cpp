// The list print's pages without a window: where the captions and data texts go, which colour
// they print in, what each page holds, and what the painter puts on an image.
#include "folivo_fixture.h"

#include "list_export/report/list_report.h"
#include "list_export/report/page_steps.h"
#include "list_export/report/report_colors.h"

#include "tests/support/pdf_pages.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace folivo {
namespace {

// Lays record lists out as report pages and checks the places, sizes, colours and texts on them,
// then paints pages into a PDF and an image and reads those back. bufferRecords or
// fiveDigitRecords supplies rows, columnsOf or elevenColumns the captions and widths, and
// settingsWith wraps the columns for ListReport. Items on a page are found by name: ListN2 is the
// caption of column 2 and ppDBN2 its data. Here value v of record i is i * 100 + v + 1, so a
// printed number tells its record and cell. The bytes carry no header record, unlike those of a
// file.
RecordList bufferRecords(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        records::BufferRecord record{static_cast<uint32_t>(i), {2024, 3, 7, 9, 5, 0}, {}};
        for (size_t v = 0; v < record.values.size(); ++v)
            record.values[v] = static_cast<uint16_t>(i * 100 + v + 1);
        const auto encoded = records::encodeBufferRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return RecordList(records::RecordKind::Buffer, std::move(bytes));
}

// The data colour 0x00FF00 differs from the 0x0000FF that columnsOf gives its columns, so a text's
// colour shows which of the two was used. Sizes and the colour mode keep their defaults unless a
// test sets them.
ListReportSettings settingsWith(std::vector<ListColumn> columns)
{
    ListReportSettings settings;
    settings.title = QStringLiteral("Tank");
    settings.dataColor = 0x00FF00;
    settings.columns = std::move(columns);
    settings.footer = QStringLiteral("Tank  2024/3/7  9:05:00");
    return settings;
}

// Captions count from C1, like the names ListN1 and ppDBN1. The 40 units are about 10 mm, less
// than a date and time needs, so the texts and not the widths alone decide where later columns
// start.
std::vector<ListColumn> columnsOf(int count)
{
    std::vector<ListColumn> columns;
    for (int i = 1; i <= count; ++i)
        columns.push_back({QStringLiteral("C%1").arg(i), 40, 0x0000FF});
    return columns;
}

TEST(FolivoListReport, ColumnsStartAtTheSumOfTheWidthsBeforeThem)
{
    // Widths that hold their texts (the date and time takes about 40 mm at 12 pt).
    const ListReport report(settingsWith({{"Time", 200, 0}, {" V1", 150, 0}, {"\tV2", 120, 0}}), bufferRecords(1));
    const ReportPage page = report.page(0);
    // A width unit is 0.254 mm: 10.85 + 200 * 0.254 = 61.65, and 61.65 + 150 * 0.254 = 99.75. The
    // margin is added in the checks.
    const double expected[] = {10.85, 61.65, 99.75};
    for (int k = 1; k <= 3; ++k) {
        const ReportText *caption = page.text(QStringLiteral("ListN%1").arg(k));
        const ReportText *data = page.text(QStringLiteral("ppDBN%1").arg(k));
        ASSERT_TRUE(caption && data) << k;
        EXPECT_NEAR(caption->topLeft.x(), kMargin + expected[k - 1], 1e-9) << k;
        EXPECT_NEAR(data->topLeft.x(), kMargin + expected[k - 1], 1e-9) << k;
        EXPECT_NEAR(caption->topLeft.y(), kMargin + 18.256, 1e-9) << k;
        EXPECT_EQ(caption->pointSize, 12) << k;
    }
    EXPECT_EQ(page.text("ListN2")->text, "V1");   // leading blanks and control characters go
    EXPECT_EQ(page.text("ListN3")->text, "V2");
    EXPECT_EQ(page.text("ListN4"), nullptr);
}

TEST(FolivoListReport, LongValuesNeverRunIntoTheNextColumn)
{
    // Widths of 40 units (10 mm) hold neither "2024-03-07/09:05:00" nor five digits at 12 pt,
    // nor at a larger data size: each column starts past the widest text before it, as long as
    // the texts leave the paper room (the caption is short enough for that at 20 pt).
    for (const int dataSize : {12, 20}) {
        SCOPED_TRACE(dataSize);
        ListReportSettings settings = settingsWith(columnsOf(4));
        settings.dataSize = dataSize;
        // This caption is wider than the numbers below it, so column 4 has to clear the caption;
        // measuring the data alone would let the two overlap.
        settings.columns[2].caption = QStringLiteral("A longer caption");
        const RecordList records = bufferRecords(3);
        const ListReport report(settings, records);
        const ReportPage page = report.page(0);
        const TextWidths widths(QStringLiteral("宋体"), dataSize);
        // Stops at column 3, as column 4 has no next column to run into.
        for (int k = 1; k < 4; ++k) {
            const double nextLeft = page.text(QStringLiteral("ppDBN%1").arg(k + 1))->topLeft.x();
            // The data texts of a column share one name over all rows, so the loop over page.texts
            // reaches each row, where page.text() gives a single one.
            for (const ReportText &text : page.texts) {
                const bool inColumn = text.name == QStringLiteral("ppDBN%1").arg(k) || text.name == QStringLiteral("ListN%1").arg(k);
                if (inColumn) {
                    EXPECT_LT(text.topLeft.x() + widths.of(text.text), nextLeft)
                        << text.name.toStdString() << " " << text.text.toStdString();
                }
            }
        }
        // Wide enough columns stay where their widths put them.
        EXPECT_NEAR(page.text("ppDBN1")->topLeft.x(), kMargin + 10.85, 1e-9);
    }
}

// Records whose values all have five digits, the widest a value prints.
RecordList fiveDigitRecords(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        records::BufferRecord record{static_cast<uint32_t>(i), {2024, 12, 27, 19, 58, 59}, {}};
        // The last value is 65535 - 9 * 1111 = 55536, so all ten keep five digits. The PDF test
        // looks for that 55536 to see that the last column printed.
        for (size_t v = 0; v < record.values.size(); ++v)
            record.values[v] = static_cast<uint16_t>(65535 - v * 1111);
        const auto encoded = records::encodeBufferRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return RecordList(records::RecordKind::Buffer, std::move(bytes));
}

// The date and time column and ten value columns, with the widths Orvex's tables ask for.
std::vector<ListColumn> elevenColumns(int valueWidth, const QString &valueCaption)
{
    // 0xB0 is 176 units, about 44.7 mm, a little more than a date and time takes at 12 pt.
    std::vector<ListColumn> columns{{QStringLiteral("Time"), 0xB0, 0}};
    for (int i = 1; i <= 10; ++i)
        columns.push_back({valueCaption + QString::number(i), valueWidth, 0});
    return columns;
}

// Every caption and data text of the page on the paper and ending, with the gap, before the
// next column starts, the last before the rule under the captions ends, measured at the size the
// report prints at.
void expectColumnsApartOnThePaper(const ListReport &report, const ReportPage &page, size_t columns)
{
    const TextWidths widths(QStringLiteral("宋体"), report.dataSize());
    const auto rule = std::ranges::find(page.bars, QStringLiteral("ppShape1"), &ReportBar::name);
    // This leaves only the helper, before the missing rule would be dereferenced; the calling test
    // runs on with the failure recorded.
    ASSERT_NE(rule, page.bars.end());
    // One entry more than there are columns. The extra one is an imagined next column a gap past
    // the end of the rule, so the last real column goes through the same check as the others: its
    // text plus the gap must end by there, which is the rule's end for the text itself.
    std::vector<double> lefts(columns + 1, rule->rect.right() + kColumnGap);
    for (size_t k = 0; k < columns; ++k)
        lefts[k] = page.text(QStringLiteral("ListN%1").arg(k + 1))->topLeft.x();
    for (const ReportText &text : page.texts) {
        for (size_t k = 0; k < columns; ++k) {
            // Texts that belong to no column, such as the title and the footer, match neither name
            // for any k and are left out of the check.
            if (text.name != QStringLiteral("ListN%1").arg(k + 1) && text.name != QStringLiteral("ppDBN%1").arg(k + 1))
                continue;
            EXPECT_GE(text.topLeft.x(), kMargin - 1e-9) << text.name.toStdString();
            EXPECT_NEAR(text.topLeft.x(), lefts[k], 1e-9) << text.name.toStdString();
            // The small allowance is for rounding: a column may start exactly one gap after the
            // widest text before it, so a strict comparison could fail on a correct layout.
            EXPECT_LE(text.topLeft.x() + widths.of(text.text) + kColumnGap, lefts[k + 1] + 1e-9)
                << text.name.toStdString() << " " << text.text.toStdString();
            EXPECT_EQ(text.pointSize, report.dataSize()) << text.name.toStdString();
        }
    }
}

// 0x1C0 is 448 units, and 448 * 0.254 is about 113.8 mm. The other columns keep their widths. The
// list is taken by value, so changing it leaves the caller's columns alone.
std::vector<ListColumn> wideFirst(std::vector<ListColumn> columns)
{
    columns[0].width = 0x1C0;   // 114 mm
    return columns;
}

TEST(FolivoListReport, ElevenColumnsStayOnThePaperAndApart)
{
    // The three ways the columns find room. Measured keeps the size and pushes columns right by
    // their texts, DrawnTogether keeps the size but sets the columns back from the right edge, and
    // Smaller gives up the size asked for.
    enum class Lefts { Measured, DrawnTogether, Smaller };
    struct Case {
        const char *name;
        int dataSize;
        std::vector<ListColumn> columns;
        RecordList records;
        Lefts expected;
    } cases[] = {
        {"at 12 pt narrow columns are pushed apart by short values and still fit", 12, elevenColumns(0x14, "V"),
         bufferRecords(3), Lefts::Measured},
        // Where its wide first column puts the second, the rest would run past the edge; where the
        // widths alone put them the values ran into each other ("2026-12-17/20:03:461234").
        {"at 12 pt a wide first column: drawn together from the right, still apart", 12, wideFirst(elevenColumns(0x14, "V")),
         bufferRecords(3), Lefts::DrawnTogether},
        {"at 20 pt five-digit values cannot stand apart: the largest size at which they can", 20, elevenColumns(0x36, "V"),
         fiveDigitRecords(3), Lefts::Smaller},
        {"at 20 pt with wide columns too", 20, elevenColumns(0x44, "Value "), fiveDigitRecords(3), Lefts::Smaller},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordList &records = c.records;
        // Planned here apart from the report, with the same columns, records and size, so that the
        // starts can be looked at directly. The report's data size has to agree with this plan.
        const ColumnPlan plan = planColumns(c.columns, records, c.dataSize);
        ASSERT_EQ(plan.lefts.size(), 11u);
        ListReportSettings settings = settingsWith(c.columns);
        settings.dataSize = c.dataSize;
        const ListReport report(settings, records);
        EXPECT_EQ(report.dataSize(), plan.dataSize);
        expectColumnsApartOnThePaper(report, report.page(0), 11);
        switch (c.expected) {
        case Lefts::Measured:
            EXPECT_EQ(plan.dataSize, c.dataSize);
            // columnLeft gives the start that the widths alone would make. With only 20 units,
            // about 5 mm, for each value column, the eleventh has to start further right than
            // that.
            EXPECT_GT(plan.lefts[10], columnLeft(c.columns, 10)) << "the texts pushed the columns apart";
            break;
        case Lefts::DrawnTogether: {
            EXPECT_EQ(plan.dataSize, c.dataSize);
            const TextWidths widths(QStringLiteral("宋体"), c.dataSize);
            // Columns set back from the right leave no slack at the end: the last caption, V10,
            // has to reach kTextsRight to within half a millimetre.
            EXPECT_NEAR(plan.lefts[10] + widths.of(c.columns[10].caption), kTextsRight, 0.5) << "the last ends with the rule";
            break;
        }
        case Lefts::Smaller:
            EXPECT_LT(plan.dataSize, c.dataSize);
            // Asking for one size above the chosen one must make the plan come down again. Without
            // this a plan that shrank the text far too much would pass as well.
            EXPECT_FALSE(planColumns(c.columns, records, plan.dataSize + 1).dataSize == plan.dataSize + 1)
                << "one size more would not keep them apart";
            break;
        }
    }
}

TEST(FolivoListReport, ElevenColumnsPrintWithinTheRuleUnderTheirCaptions)
{
    // Read back from a PDF as a reader sees it: every word ends before the blue rule under the
    // captions does, 7 mm short of the right margin ("Data10" ran past it).
    struct Case {
        const char *name;
        int valueWidth;
        const char *caption;
        int dataSize;
    } cases[] = {
        {"20 pt, narrow value columns", 0x36, "Value ", 20},
        {"20 pt, wide value columns", 0x44, "Value ", 20},
        {"the English list at 12 pt", 0x36, "Data", 12},
        {"the English list at 14 pt", 0x36, "Data", 14},
    };
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListReportSettings settings = settingsWith(elevenColumns(c.valueWidth, QString::fromUtf8(c.caption)));
        settings.dataSize = c.dataSize;
        // The report is a temporary and gone after this line, so the page has to hold its own
        // texts and bars for the painting below.
        const ReportPage page = ListReport(settings, fiveDigitRecords(2)).page(0);
        {
            // The inner block ends the painter first and the writer after it, the reverse of their
            // declaration, so the PDF is complete before pdfWords opens it. The file is written
            // anew for each case.
            QPdfWriter writer(pdf);
            // No margins are set, because the page's positions already count from the edge of the
            // paper; a writer margin would shift everything against the rule's place.
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
            writer.setResolution(600);
            QPainter painter(&writer);
            // 600 dots to the inch are about 23.6 dots to the millimetre, the unit of the page's
            // positions.
            paintReportPage(painter, page, 600 / 25.4);
        }
        const auto words = testing_support::pdfWords(pdf);
        ASSERT_FALSE(words.empty());
        // The words' places come in points, 72 to the inch, so a millimetre is about 2.83 of them.
        constexpr double pointsPerMm = 72 / 25.4;
        const auto rule = std::ranges::find(page.bars, QStringLiteral("ppShape1"), &ReportBar::name);
        ASSERT_NE(rule, page.bars.end());
        int values = 0;
        // The words read back are split at blanks: "Value 10" arrives as "Value" and "10", so only
        // its last part is looked for, while "Data10" stays whole.
        const QString lastWord = (QString::fromUtf8(c.caption) + QStringLiteral("10")).split(QLatin1Char(' ')).last();
        bool lastCaption = false;
        for (const auto &word : words) {
            EXPECT_LE(word.xMax, rule->rect.right() * pointsPerMm + 0.5) << word.text.toStdString();
            values += word.text.endsWith(QStringLiteral("55536"));   // value 10 of each record, in the last column
            lastCaption = lastCaption || word.text == lastWord;
        }
        EXPECT_EQ(values, 2) << "the last column printed for both records";
        EXPECT_TRUE(lastCaption) << "the last caption printed";
    }
}

TEST(FolivoListReport, ColourModes)
{
    struct Case {
        const char *name;
        bool perColumn;
        int32_t columnColor;
        int32_t printed;
    };
    // White becomes black only where the column's own colour is used. In single-colour mode that
    // colour plays no part, so a white column prints in the data colour like any other.
    const Case cases[] = {
        {"per column: the column's colour", true, 0x0000FF, 0x0000FF},
        {"per column: white prints black", true, kWhite, kBlack},
        {"single colour: the data colour", false, 0x0000FF, 0x00FF00},
        {"single colour: white columns too", false, kWhite, 0x00FF00},
    };
    for (const Case &c : cases) {
        auto settings = settingsWith({{"A", 100, c.columnColor}});
        settings.perColumnColor = c.perColumn;
        const ReportPage page = ListReport(settings, bufferRecords(1)).page(0);
        EXPECT_EQ(page.text("ListN1")->color, c.printed) << c.name;
        EXPECT_EQ(page.text("ppDBN1")->color, c.printed) << c.name;
    }
}

TEST(FolivoListReport, WhichCellsEachColumnPrints)
{
    // Column k prints cell k - 1: the first is the time, the second value 1 and the eleventh value
    // 10. An eleventh caption therefore matches the last filled cell of a buffer row.
    const ReportPage eleven = ListReport(settingsWith(columnsOf(11)), bufferRecords(1)).page(0);
    EXPECT_EQ(eleven.text("ppDBN1")->text, "2024-03-07/09:05:00");
    EXPECT_EQ(eleven.text("ppDBN2")->text, "1");
    EXPECT_EQ(eleven.text("ppDBN11")->text, "10");
    EXPECT_EQ(eleven.text("ppDBN12"), nullptr);
    const ReportPage thirteen = ListReport(settingsWith(columnsOf(13)), bufferRecords(1)).page(0);
    EXPECT_EQ(thirteen.text("ppDBN12")->text, "");   // a buffer record holds ten values
    EXPECT_EQ(thirteen.text("ppDBN13")->text, "");
    const ReportPage fifteen = ListReport(settingsWith(columnsOf(15)), bufferRecords(1)).page(0);
    EXPECT_NE(fifteen.text("ListN15"), nullptr);     // fifteen captions, thirteen data texts
    // No text at all, unlike columns 12 and 13, which have an empty one. Code that looks up a data
    // text must allow for nullptr from column 14 on.
    EXPECT_EQ(fifteen.text("ppDBN14"), nullptr);
    const std::u16string text(50, u'压');
    const records::AlarmRecord alarm{0, {2025, 1, 2, 3, 4, 5}, 9, records::alarmTextUnits(text)};
    const auto bytes = records::encodeAlarmRecord(alarm);
    // The encoded record alone makes the list; as with the buffer lists above, no header record
    // goes in front.
    const RecordList alarms(records::RecordKind::Alarm, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const ReportPage alarmPage = ListReport(settingsWith(columnsOf(3)), alarms).page(0);
    EXPECT_EQ(alarmPage.text("ppDBN1")->text, "2025-01-02/03:04:05");
    EXPECT_EQ(alarmPage.text("ppDBN2")->text, "9");
    EXPECT_EQ(alarmPage.text("ppDBN3")->text, QString(50, u'压'));
}

// Counts the data texts of column 1, of which each printed row has one, so the page must have at
// least one column.
int dataRows(const ReportPage &page)
{
    return static_cast<int>(std::count_if(page.texts.begin(), page.texts.end(),
                                          [](const ReportText &t) { return t.name == "ppDBN1"; }));
}

TEST(FolivoListReport, PagesHoldWholeRowsInFileOrderAboveTheFooter)
{
    // 61 records at 30 rows a page make 30 + 30 + 1, so the third page holds a single row. That
    // shows a leftover record getting a page of its own.
    const ListReport report(settingsWith(columnsOf(2)), bufferRecords(61));
    ASSERT_EQ(report.rowsPerPage(), 30);
    ASSERT_EQ(report.pageCount(), 3);
    EXPECT_EQ(dataRows(report.page(0)), 30);
    EXPECT_EQ(dataRows(report.page(2)), 1);
    EXPECT_EQ(report.page(1).text("ppDBN2")->text, "3001");   // record 30, value 1
    EXPECT_EQ(report.page(2).text("ppDBN2")->text, "6001");
    // Page 0 is full, so its lowest row comes nearest to the footer; the page with one row would
    // prove nothing about the distance.
    const ReportPage last = report.page(0);
    double lowest = 0;
    // A text's place is its top, so the line height is added to get the bottom of the row.
    for (const ReportText &t : last.texts)
        if (t.name.startsWith("ppDBN"))
            lowest = std::max(lowest, t.topLeft.y() + lineHeight(t.pointSize));
    const ReportText *footer = last.text("ppLabel3");
    EXPECT_LT(lowest, footer->topLeft.y() - 3.44);
    EXPECT_EQ(footer->text, "Tank  2024/3/7  9:05:00");
    EXPECT_EQ(footer->family, "Arial");
    EXPECT_EQ(footer->color, kOlive);
    // Large data fonts give fewer rows, never none; the largest comes down to what the paper holds.
    auto big = settingsWith(columnsOf(1));
    big.dataSize = 99;
    const ListReport bigReport(big, bufferRecords(10));
    EXPECT_GE(bigReport.rowsPerPage(), 1);
    EXPECT_LT(bigReport.rowsPerPage(), report.rowsPerPage());
    expectColumnsApartOnThePaper(bigReport, bigReport.page(0), 1);
    // An empty list still prints its header and footer.
    const ListReport empty(settingsWith(columnsOf(2)), RecordList());
    // Rounding up the record count alone would give 0 pages here, and nothing would be printed.
    ASSERT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(dataRows(empty.page(0)), 0);
    EXPECT_NE(empty.page(0).text("ListN2"), nullptr);
    EXPECT_NE(empty.page(0).text("ppLabel1"), nullptr);
}

TEST(FolivoListReport, PageButtonsAndPageBox)
{
    struct Case {
        const char *name;
        int got;
        int expected;
    };
    // Page numbers count from 1 here, as the page box shows them, while ListReport::page() counts
    // from 0. A step takes the page shown and the page count; whatever is asked for, the result
    // stays within 1 to 9.
    const Case cases[] = {
        {"first", pageAfter(PageStep::First, 4, 9), 1},
        {"prior", pageAfter(PageStep::Prior, 4, 9), 3},
        {"prior stops at page 1", pageAfter(PageStep::Prior, 1, 9), 1},
        {"next", pageAfter(PageStep::Next, 4, 9), 5},
        {"next stops at the last page", pageAfter(PageStep::Next, 9, 9), 9},
        {"last", pageAfter(PageStep::Last, 2, 9), 9},
        {"typed 3 shows page 3", typedPage("3", 9), 3},
        {"typed past the end shows the last", typedPage("99999", 9), 9},
        {"typed 0 shows the first", typedPage("0", 9), 1},
        {"an empty box shows the first", typedPage("", 9), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(FolivoListReport, SettingsFromTheJob)
{
    FolivoJob job;
    // After the kind, 2, come a colour and a hexadecimal width for each of the two columns, then
    // the two captions. 01F4 is 500 and 0064 is 100.
    job.request = *records::parseExportRequest(
        QStringLiteral("OPExport#P0\r\nT\r\n2\r\n/r/B.db\r\n2\r\nFF0000\r\n01F4\r\n00FF00\r\n0064\r\nTime\r\nText\r\n"),
        [](const QString &) { return true; });
    // The title is "Tank" here and "T" in the request, so the footer shows which is used: the one
    // from the options. The fourth number of the state, color02, is 1 and so asks for column
    // colours.
    job.options = {QStringLiteral("Tank"), DialogState{24, 10, 0, 1, 0, 0x123, 0x456}};
    // The time is passed in and not taken from the clock, which lets the footer be compared
    // exactly. Month, day and hour print without leading zeros.
    const auto settings = listReportSettings(job, QImage(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0)));
    EXPECT_TRUE(settings.perColumnColor);
    ASSERT_EQ(settings.columns.size(), 2u);
    EXPECT_EQ(settings.columns[0].width, 500);
    EXPECT_EQ(settings.columns[1].caption, "Text");
    EXPECT_EQ(settings.titleSize, 24);
    EXPECT_EQ(settings.dataColor, 0x456);
    EXPECT_EQ(settings.footer, "Tank  2024/3/7  9:05:00");
    job.options.state.color02 = -1;   // no choice, as English requests leave it, is not the first item
    EXPECT_TRUE(listReportSettings(job, QImage(), QDateTime()).perColumnColor);
    job.options.state.color02 = 0;
    EXPECT_FALSE(listReportSettings(job, QImage(), QDateTime()).perColumnColor);
}

TEST(FolivoListReport, PainterDrawsTitleBarAndLogoWhereTheyAre)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    auto settings = settingsWith(columnsOf(1));
    settings.titleColor = 0x0000FF;   // red
    // Large, broad letters give plenty of dots in the full title colour, so the count below does
    // not hang on how thin strokes are smoothed.
    settings.titleSize = 40;
    settings.title = QStringLiteral("MMMM");
    settings.logo = logo;
    const ReportPage page = ListReport(settings, bufferRecords(1)).page(0);
    constexpr double dotsPerMm = 4;
    QImage paper(static_cast<int>(kPaperWidth * dotsPerMm), static_cast<int>(kPaperHeight * dotsPerMm),
                 QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    paintReportPage(painter, page, dotsPerMm);
    painter.end();
    // Turns millimetres on the paper into a dot of the image, using the same scale the page was
    // painted with.
    const auto pixel = [&](double x, double y) { return paper.pixelColor(int(x * dotsPerMm), int(y * dotsPerMm)); };
    int red = 0;
    const ReportText *title = page.text("ppLabel1");
    // Steps of 0.25 mm are one dot each at 4 dots to the millimetre. Only dots of pure red count,
    // so smoothed edges are left out, and the limit of 50 asks for clear signs of lettering and
    // not an exact shape. The colour 0x0000FF has its red in the low byte, so it appears as
    // QColor(255, 0, 0).
    for (double x = title->topLeft.x(); x < title->topLeft.x() + 40; x += 0.25)
        for (double y = title->topLeft.y(); y < title->topLeft.y() + lineHeight(40); y += 0.25)
            red += pixel(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 50);
    const ReportBar *bar = &page.bars.front();
    // The middle of the bar is probed, away from edges where rounding to whole dots could hit the
    // paper beside it.
    EXPECT_EQ(pixel(bar->rect.center().x(), bar->rect.center().y()), QColor(0, 0, 255));
    const ReportPicture *drawn = page.picture("ppImage1");
    ASSERT_NE(drawn, nullptr);
    EXPECT_NEAR(drawn->rect.width(), 40 * 25.4 / 96, 0.05);   // sized by the picture at 96 dpi
    // The logo is one flat green, so its centre dot tells that it was drawn in its place, whatever
    // scaling did to the edges.
    EXPECT_EQ(pixel(drawn->rect.center().x(), drawn->rect.center().y()), QColor(0, 255, 0));
    EXPECT_EQ(pixel(100, 150), QColor(Qt::white));   // below the one row: nothing
}

} // namespace
} // namespace folivo
