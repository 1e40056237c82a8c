// The Excel stand-in on its own: the ranges it takes, the calls it refuses as Excel does, and its
// workbooks read back from their files by Python's zip and XML readers.
#include "outside/excel/excel.h"
#include "tests/support/read_xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <array>
#include <functional>

namespace outside::excel {
namespace {

// Addresses are read without regard to case, and the corners of a range may come in any order:
// "B5:A1" gives rows 1 to 5 and columns 1 to 2. The limits are row 1048576 and column XFD, 24 *
// 676 + 6 * 26 + 4 = 16384; one step past either is refused.
TEST(ExcelRanges, AddressesAndColumnNames)
{
    const struct {
        const char *address;
        std::optional<std::array<int, 4>> range;   // first row, first column, last row, last column
    } cases[] = {
        {"A1", std::array{1, 1, 1, 1}},
        {"A1:L101", std::array{1, 1, 101, 12}},
        {"a2:c12", std::array{2, 1, 12, 3}},
        {"B5:A1", std::array{1, 1, 5, 2}},
        {"XFD1048576", std::array{1048576, 16384, 1048576, 16384}},
        {"XFE1", std::nullopt}, {"A1048577", std::nullopt}, {"A0", std::nullopt}, {"`1", std::nullopt},
        {"A1:B2:C3", std::nullopt}, {"", std::nullopt}, {"A1:", std::nullopt}, {"1A", std::nullopt},
        {"AAAA1", std::nullopt}, {"A12345678", std::nullopt},
    };
    for (const auto &c : cases) {
        std::optional<CellRange> r;
        // A refused address is reported by an exception, which leaves the optional empty; it can
        // then be compared with the table like a result.
        try {
            r = parseRange(c.address);
        } catch (const AutomationError &) {
        }
        // Must be an ASSERT: once it has passed, either both optionals hold a range or neither
        // does, so the expected range can be read below when r is set.
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.address;
        if (r) {
            EXPECT_EQ((std::array{r->firstRow, r->firstColumn, r->lastRow, r->lastColumn}), *c.range) << c.address;
        }
    }
    // The columns at which names grow by a letter: 26 single letters, then 26 * 26 pairs up to
    // 702, and the last column.
    const std::pair<int, const char *> names[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {16384, "XFD"}};
    for (const auto &[column, name] : names)
        EXPECT_EQ(columnName(column), QString::fromLatin1(name)) << column;
}

// The calls run one after another on the same sheet, so what the accepted ones set is still there
// when later ones are refused. The checks after the loop rely on this and on the order of the
// table.
TEST(ExcelRefusals, CallsExcelRaisesAnErrorFor)
{
    Workbook book;
    const struct {
        const char *name;
        // Held as a function so that the call happens inside the loop's try block and not while
        // the table is built.
        std::function<void(Worksheet &)> call;
        bool refused;
    } cases[] = {
        {"cell row 0", [](Worksheet &s) { s.setValue(0, 1, "x"); }, true},
        {"cell past column XFD", [](Worksheet &s) { s.setValue(1, 16385, "x"); }, true},
        {"the last cell", [](Worksheet &s) { s.setValue(1048576, 16384, "x"); }, false},
        {"a range that names no cells", [](Worksheet &s) { s.setFontSize("A1:", 10); }, true},
        {"font size 0", [](Worksheet &s) { s.setFontSize("A1", 0); }, true},
        {"font size 409", [](Worksheet &s) { s.setFontSize("A1", 409); }, false},
        {"a cell's font size 410", [](Worksheet &s) { s.setCellFontSize(1, 1, 410); }, true},
        {"a row's font size 0", [](Worksheet &s) { s.setRowFontSize(2, 0); }, true},
        {"row height 409", [](Worksheet &s) { s.setRowHeight(1, 409); }, false},
        {"row height 410", [](Worksheet &s) { s.setRowHeight(1, 410); }, true},
        {"negative row height", [](Worksheet &s) { s.setRowHeight(1, -1); }, true},
        {"column width 256", [](Worksheet &s) { s.setColumnWidth(2, 1, 256); }, true},
    };
    for (const auto &c : cases) {
        bool refused = false;
        try {
            // Sheets count from 1, and each turn gets the same sheet again.
            c.call(book.worksheets(1));
        } catch (const AutomationError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.name;
    }
    // A new workbook has one sheet, so asking for a second is an error and does not create it.
    EXPECT_THROW(book.worksheets(2), AutomationError);
    // A refused call leaves what the accepted ones set.
    EXPECT_EQ(book.sheet().rowHeights(), (std::map<int, double>{{1, 409}}));
    // A cell that was not touched gives a null pointer, so this must hold before the format is
    // read.
    ASSERT_TRUE(book.sheet().cell(1, 1));
    // 409 was accepted for A1 first; the later attempt at 410 on the same cell must not have
    // replaced it.
    EXPECT_EQ(book.sheet().cell(1, 1)->format.fontSize, 409);
    EXPECT_TRUE(book.sheet().columnWidths().empty());
}

// Gives each test a root folder of its own for the workbooks and the log. The variable belongs to
// the whole process, so it is unset after each test; otherwise later code would see a folder that
// is already deleted.
class ExcelFiles : public testing::Test {
protected:
    void SetUp() override { qputenv("ZEMLOR_ROOT", root_.path().toUtf8()); }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }
    // Built with the fixture, before SetUp reads its path, and removed with its contents when the
    // fixture goes.
    QTemporaryDir root_;
};

// A text becomes a number only in plain decimal form: an optional minus, no needless leading zero,
// digits on both sides of a point, and nothing around it. 15 digits still convert and 16 do not,
// since a double could not be relied on to give them all back. Codes such as 0004 and dates
// therefore keep their characters.
TEST_F(ExcelFiles, WhichTextsBecomeNumbers)
{
    const struct {
        const char *text;
        std::optional<double> number;   // nullopt: kept as the text
    } cases[] = {
        {"3", 3}, {"-12", -12}, {"0", 0}, {"1.500000", 1.5}, {"-0.25", -0.25}, {"123456789012345", 123456789012345.0},
        {"0004", std::nullopt}, {"1234567890123456", std::nullopt}, {"1.", std::nullopt}, {".5", std::nullopt},
        {"1e5", std::nullopt}, {"+1", std::nullopt}, {"1 ", std::nullopt}, {"2024-01-31", std::nullopt},
        {"-", std::nullopt}, {"", std::nullopt}, {"-0.5", -0.5}, {"0.123456789012345", 0.123456789012345},
        {"1.1234567890123456", std::nullopt}, {"12\n", std::nullopt}, {"１２", std::nullopt}, {"1.5.2", std::nullopt},
        {"10:11:12", std::nullopt}, {"00", std::nullopt}, {"-012", std::nullopt},
    };
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    Worksheet &sheet = excel->addWorkbook().worksheets(1);
    // Each case gets a row of its own in column A; the second loop starts again from 0 and must go
    // through the table in the same order.
    int row = 0;
    for (const auto &c : cases)
        sheet.setValue(++row, 1, QString::fromUtf8(c.text));
    // Making the application visible is what writes the workbooks; the list of shown files is read
    // after it.
    excel->setVisible(true);
    ASSERT_EQ(excel->shownFiles().size(), 1u);
    const QJsonObject cells = testing_support::readXlsx(excel->shownFiles().front())["cells"].toObject();
    row = 0;
    for (const auto &c : cases) {
        const QJsonValue value = cells[QStringLiteral("A%1").arg(++row)].toObject()["value"];
        if (c.number) {
            EXPECT_TRUE(value.isDouble()) << c.text;
            EXPECT_EQ(value.toDouble(), *c.number) << c.text;
        } else {
            EXPECT_EQ(value.toString(), QString::fromUtf8(c.text)) << c.text;
        }
    }
}

// Writes awkward characters, formats and a lone row height, and checks them in the file itself and
// not in the sheet object.
TEST_F(ExcelFiles, TextsHeightsAndFormatsReadBack)
{
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    Worksheet &sheet = excel->addWorkbook().worksheets(1);
    sheet.setRowHeight(4, 30);                                   // a row no cell of which is touched
    // XML can hold neither the control character U+0001 nor half a surrogate pair. Both are
    // dropped, while the markup characters and the x after them must survive.
    sheet.setValue(1, 1, QStringLiteral("门开 <&\"> ") + QChar(0x01) + QChar(0xD800) + QStringLiteral("x"));
    sheet.setValue(1, 2, QString::fromUtf8("\xF0\x9F\x98\x80"));   // a pair of surrogates stays whole
    // Colours are 0x00BBGGRR: 32768 is 0x008000, plain green, and the file has it as FF008000 with
    // the alpha byte in front.
    sheet.setFontColor("A1:B1", 32768);
    sheet.setBorders("A1", xlContinuous);
    excel->setVisible(true);
    const QJsonObject book = testing_support::readXlsx(excel->shownFiles().front());
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), QStringLiteral("门开 <&\"> x"));
    EXPECT_EQ(cells["B1"].toObject()["value"].toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(cells["B1"].toObject()["font"].toObject()["color"].toString(), "FF008000");
    EXPECT_TRUE(cells["A1"].toObject()["framed"].toBool());
    // B1 was in the range of the colour but not in that of the borders, so a frame here would mean
    // that ranges spread.
    EXPECT_FALSE(cells["B1"].toObject()["framed"].toBool());
    EXPECT_EQ(book["heights"].toObject()["4"].toDouble(), 30);
}

// Two applications, one after the other, share a folder: the second must go on with Book2 and
// leave the first one's file alone. A folder that cannot be made gives no application at all,
// which callers take as Excel not being installed.
TEST_F(ExcelFiles, EachApplicationWritesIntoItsFolder)
{
    const QString own = root_.path() + QStringLiteral("/elsewhere");
    for (int i = 0; i < 2; ++i) {
        auto excel = createApplicationIn(own);
        ASSERT_TRUE(excel);
        excel->addWorkbook().worksheets(1).setValue(1, 1, QStringLiteral("x"));
        excel->setVisible(true);
    }
    EXPECT_EQ(QDir(own).entryList(QDir::Files), (QStringList{"Book1.xlsx", "Book2.xlsx"}));
    EXPECT_FALSE(QDir(workbookFolder()).exists()) << "the default folder is left alone";
    // The log lies below the test's root even though the workbooks went to another folder.
    QFile log(root_.path() + QStringLiteral("/run/shell-open.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(own + QStringLiteral("/Book")), 2) << "both handed to the desktop";

    QFile blocker(root_.path() + QStringLiteral("/blocked"));   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(createApplicationIn(blocker.fileName())) << "counts as not installed";
    EXPECT_FALSE(createApplicationIn(QString()));
}

// Runs one generic function over both sheet types and compares the files they give, then checks a
// few cells by value, so that two equally wrong files would not pass.
TEST_F(ExcelFiles, AStreamedSheetHoldsWhatAWholeOneDoes)
{
    // The same calls, in the order a streamed sheet takes them, into both kinds of workbook: the
    // files must read back alike, frames on cells never written included.
    const auto fill = [](auto &sheet) {
        sheet.merge("A1:C1");
        sheet.setFontName("A1:C1", QStringLiteral("楷体_GB2312"));
        sheet.setRowHeight(1, 30);
        sheet.setValue(1, 1, QStringLiteral("Title"));
        sheet.setCellBold(1, 1, true);
        sheet.setCellFontSize(1, 1, 20);
        sheet.setRowFontSize(2, 14);
        // Formats for a block of rows come before the values in it: a streamed sheet writes a row
        // out once a later one is begun, and after that the row takes no format.
        sheet.setBorders("A2:C5", xlContinuous);
        sheet.setHorizontalAlignment("A2:C5", xlCenter);
        // 0x0000FF is red in 0x00BBGGRR order, so the file must show FFFF0000. The range starts at
        // row 3 and leaves the heading in row 2 alone.
        sheet.setFontColor("A3:C5", 0x0000FF);
        sheet.setValue(2, 1, QStringLiteral("Time"));
        sheet.setCellFontColor(2, 1, 0x00FF00);
        // The arguments are row, column and width. The row has no say in the result: the width is
        // read back for column 1.
        sheet.setColumnWidth(2, 1, 20);
        sheet.setValue(3, 1, QStringLiteral("2024-03-07/09:05:00"));
        sheet.setValue(3, 2, QStringLiteral("42"));
        sheet.setValue(5, 3, QStringLiteral("last"));   // row 4 holds only frames
    };
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    fill(excel->addWorkbook().worksheets(1));
    fill(excel->addStreamedWorkbook());
    excel->setVisible(true);
    // Files are listed in the order the workbooks were added, the whole one first and the streamed
    // one second.
    ASSERT_EQ(excel->shownFiles().size(), 2u);
    EXPECT_EQ(QFileInfo(excel->shownFiles()[1]).fileName(), QStringLiteral("Book2.xlsx"));
    const QJsonObject whole = testing_support::readXlsx(excel->shownFiles()[0]);
    const QJsonObject streamed = testing_support::readXlsx(excel->shownFiles()[1]);
    EXPECT_EQ(streamed["cells"], whole["cells"]);
    EXPECT_EQ(streamed["heights"], whole["heights"]);
    EXPECT_EQ(streamed["widths"], whole["widths"]);
    EXPECT_EQ(streamed["merges"], whole["merges"]);
    const QJsonObject cells = streamed["cells"].toObject();
    EXPECT_TRUE(cells["B4"].toObject()["framed"].toBool()) << "a frame on a cell no value reached";
    EXPECT_EQ(cells["A2"].toObject()["font"].toObject()["color"].toString(), "FF00FF00") << "the cell's own colour";
    EXPECT_EQ(cells["B3"].toObject()["font"].toObject()["color"].toString(), "FFFF0000");
    EXPECT_EQ(cells["B2"].toObject()["font"].toObject()["size"].toDouble(), 14) << "the row's font size";
    EXPECT_EQ(streamed["widths"].toObject()["1"].toDouble(), 20);
    EXPECT_EQ(streamed["merges"].toArray(), QJsonArray{"A1:C1"});
    // Hidden files are listed as well, so that a leftover working file would be found even under a
    // hidden name.
    QStringList left = QDir(workbookFolder()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Book1.xlsx", "Book2.xlsx"})) << "no unfinished files stay behind";
}

// A streamed sheet goes downwards only. The row being filled stays open, rows above it are closed,
// and a range touching a closed row is refused as a whole. The cases share one sheet, so what each
// may do depends on row 3 being the open one.
TEST_F(ExcelFiles, AStreamedSheetRefusesWhatItCannotWriteAnyMore)
{
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    StreamedSheet &sheet = excel->addStreamedWorkbook();
    sheet.setValue(1, 1, QStringLiteral("a"));
    // Going from row 1 to row 3 closes row 2 too, though nothing was put in it; that is why its
    // height is refused below.
    sheet.setValue(3, 1, QStringLiteral("b"));   // row 1 goes to the file
    const struct {
        const char *name;
        std::function<void(StreamedSheet &)> call;
        bool refused;
    } cases[] = {
        {"a cell of a row already written", [](StreamedSheet &s) { s.setValue(1, 2, "x"); }, true},
        {"a range's format over a written row", [](StreamedSheet &s) { s.setBorders("A1:B4", xlContinuous); }, true},
        {"a height of a written row", [](StreamedSheet &s) { s.setRowHeight(2, 20); }, true},
        {"a merge over rows", [](StreamedSheet &s) { s.merge("A5:B6"); }, true},
        {"a range from the row being filled", [](StreamedSheet &s) { s.setBorders("A3:B4", xlContinuous); }, false},
        {"another cell of the row being filled", [](StreamedSheet &s) { s.setValue(3, 2, "c"); }, false},
        {"a text longer than a cell holds", [](StreamedSheet &s) { s.setValue(4, 1, QString(kMostCellCharacters + 1, u'x')); }, true},
        {"a column width at any time", [](StreamedSheet &s) { s.setColumnWidth(9, 1, 12); }, false},
    };
    for (const auto &c : cases) {
        bool refused = false;
        try {
            c.call(sheet);
        } catch (const AutomationError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.name;
    }
    excel->setVisible(true);
    const QJsonObject cells = testing_support::readXlsx(excel->shownFiles().front())["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "a");
    EXPECT_EQ(cells["B3"].toObject()["value"].toString(), "c");
    // Row 4 got no value, its one text being too long, yet the frame accepted for A3:B4 must still
    // be written there.
    EXPECT_TRUE(cells["B4"].toObject()["framed"].toBool()) << "the accepted frame reaches the rows after";
    EXPECT_FALSE(cells.contains("B1")) << "the refused cell was not written";
    // The sheet object still exists because the application does, but showing the workbook has
    // finished its file.
    EXPECT_THROW(sheet.setValue(10, 1, "late"), AutomationError) << "a shown workbook is closed";
}

// A streamed workbook writes while it is being filled, so one given up must clear away its
// unfinished file.
TEST_F(ExcelFiles, AStreamedWorkbookNeverShownLeavesNoFile)
{
    {
        // The inner block ends the application's life before the folder is looked at.
        auto excel = createApplication();
        ASSERT_TRUE(excel);
        excel->addStreamedWorkbook().setValue(1, 1, QStringLiteral("x"));
    }
    EXPECT_TRUE(QDir(workbookFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace outside::excel
