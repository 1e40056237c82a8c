// The Excel stand-in on its own: the ranges it takes, the calls it refuses as Excel does, and its
// workbooks read back from their files by Python's zip and XML readers.
#include "outside/excel/excel.h"
#include "tests/support/read_xlsx.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <array>
#include <functional>

namespace outside::excel {
namespace {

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
        try {
            r = parseRange(c.address);
        } catch (const AutomationError &) {
        }
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.address;
        if (r) {
            EXPECT_EQ((std::array{r->firstRow, r->firstColumn, r->lastRow, r->lastColumn}), *c.range) << c.address;
        }
    }
    const std::pair<int, const char *> names[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {16384, "XFD"}};
    for (const auto &[column, name] : names)
        EXPECT_EQ(columnName(column), QString::fromLatin1(name)) << column;
}

TEST(ExcelRefusals, CallsExcelRaisesAnErrorFor)
{
    Workbook book;
    const struct {
        const char *name;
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
            c.call(book.worksheets(1));
        } catch (const AutomationError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.name;
    }
    EXPECT_THROW(book.worksheets(2), AutomationError);
    // A refused call leaves what the accepted ones set.
    EXPECT_EQ(book.sheet().rowHeights(), (std::map<int, double>{{1, 409}}));
    ASSERT_TRUE(book.sheet().cell(1, 1));
    EXPECT_EQ(book.sheet().cell(1, 1)->format.fontSize, 409);
    EXPECT_TRUE(book.sheet().columnWidths().empty());
}

class ExcelFiles : public testing::Test {
protected:
    void SetUp() override { qputenv("ZEMLOR_ROOT", root_.path().toUtf8()); }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }
    QTemporaryDir root_;
};

TEST_F(ExcelFiles, WhichTextsBecomeNumbers)
{
    const struct {
        const char *text;
        std::optional<double> number;   // nullopt: kept as the text
    } cases[] = {
        {"3", 3}, {"-12", -12}, {"0", 0}, {"1.500000", 1.5}, {"-0.25", -0.25}, {"123456789012345", 123456789012345.0},
        {"0004", std::nullopt}, {"1234567890123456", std::nullopt}, {"1.", std::nullopt}, {".5", std::nullopt},
        {"1e5", std::nullopt}, {"+1", std::nullopt}, {"1 ", std::nullopt}, {"2024-01-31", std::nullopt},
    };
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    Worksheet &sheet = excel->addWorkbook().worksheets(1);
    int row = 0;
    for (const auto &c : cases)
        sheet.setValue(++row, 1, QString::fromLatin1(c.text));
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
            EXPECT_EQ(value.toString(), QString::fromLatin1(c.text)) << c.text;
        }
    }
}

TEST_F(ExcelFiles, TextsHeightsAndFormatsReadBack)
{
    auto excel = createApplication();
    ASSERT_TRUE(excel);
    Worksheet &sheet = excel->addWorkbook().worksheets(1);
    sheet.setRowHeight(4, 30);                                   // a row no cell of which is touched
    sheet.setValue(1, 1, QStringLiteral("门开 <&\"> ") + QChar(0x01) + QChar(0xD800) + QStringLiteral("x"));
    sheet.setValue(1, 2, QString::fromUtf8("\xF0\x9F\x98\x80"));   // a pair of surrogates stays whole
    sheet.setFontColor("A1:B1", 32768);
    sheet.setBorders("A1", xlContinuous);
    excel->setVisible(true);
    const QJsonObject book = testing_support::readXlsx(excel->shownFiles().front());
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), QStringLiteral("门开 <&\"> x"));
    EXPECT_EQ(cells["B1"].toObject()["value"].toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(cells["B1"].toObject()["font"].toObject()["color"].toString(), "FF008000");
    EXPECT_TRUE(cells["A1"].toObject()["framed"].toBool());
    EXPECT_FALSE(cells["B1"].toObject()["framed"].toBool());
    EXPECT_EQ(book["heights"].toObject()["4"].toDouble(), 30);
}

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
    QFile log(root_.path() + QStringLiteral("/run/shell-open.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(own + QStringLiteral("/Book")), 2) << "both handed to the desktop";

    QFile blocker(root_.path() + QStringLiteral("/blocked"));   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(createApplicationIn(blocker.fileName())) << "counts as not installed";
    EXPECT_FALSE(createApplicationIn(QString()));
}

} // namespace
} // namespace outside::excel
