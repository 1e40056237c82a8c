// The export through the Excel stand-in: the workbook file it leaves in the viewer's folder, read
// back by Python's zip and XML readers, and the calls the stand-in refuses told as failures.
#include "outside/excel/excel.h"
#include "record_viewer/excel_book/excel_workbook.h"
#include "record_viewer/record_view/grid_export.h"
#include "tests/support/read_xlsx.h"
#include "viewer_files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace dabrin {
namespace {

using testing::gridOf;

class ViewerWorkbook : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the variable has to be set before an export
    // starts and removed again for the tests that follow.
    void SetUp() override { qputenv("ZEMLOR_ROOT", root_.path().toUtf8()); }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }

    // "value|font,size,colour|framed|alignment" of one cell, numbers marked with '#'.
    static QString described(const QJsonObject &cells, const char *ref)
    {
        // A reference the sheet lacks gives an empty object here, so a missing cell shows up as a
        // failed comparison and not as a crash.
        const QJsonObject cell = cells[QString::fromLatin1(ref)].toObject();
        const QJsonObject font = cell["font"].toObject();
        const QJsonValue value = cell["value"];
        // The arg() overload with several strings fills all places in one pass, so a percent sign
        // inside a cell's own text is not taken for a place. The '#' keeps the number 3 apart from
        // the text "3".
        return QStringLiteral("%1|%2,%3,%4|%5|%6")
            .arg(value.isDouble() ? QStringLiteral("#") + QString::number(value.toDouble()) : value.toString(),
                 font["name"].toString(), QString::number(font["size"].toDouble()),
                 font["color"].isNull() ? QStringLiteral("-") : font["color"].toString(),
                 cell["framed"].toBool() ? QStringLiteral("thin") : QStringLiteral("-"),
                 cell["horizontal"].toString() + QLatin1Char('/') + cell["vertical"].toString());
    }

    QTemporaryDir root_;
};

TEST_F(ViewerWorkbook, AlarmGridReadsBackWithItsFormats)
{
    // The awkward values are deliberate: markup characters must be escaped, while U+0001 and a
    // lone surrogate cannot stand in XML at all and are expected to be dropped. "3" becomes a
    // number, but "0004" must stay text or it would lose its zeros.
    const RecordGrid grid = gridOf({{"数据ID", "报警时间", "报警编号", "报警内容"},
                                    {"1", "2024-01-31/08:05:09", "3", QStringLiteral("门开 <&>") + QChar(0x01)},
                                    {"2", "2024-01-31/08:05:10", "0004", QString(QChar(0xD800)) + "x"}});
    ASSERT_EQ(exportGrid(grid, Language::Chinese, excelWorkbookOpener()), std::nullopt);
    const QString folder = root_.path() + QStringLiteral("/run/Dabrin");
    ASSERT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Book1.xlsx"});
    const QString path = folder + QStringLiteral("/Book1.xlsx");
    QFile opened(root_.path() + QStringLiteral("/run/shell-open.log"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(opened.readAll()).contains(path)) << "handed to the desktop";
    EXPECT_FALSE(QDir(outside::excel::workbookFolder()).exists()) << "the lists' folder is not the viewer's";

    const QJsonObject book = testing_support::readXlsx(path);
    const QJsonObject cells = book["cells"].toObject();
    // The record number is not exported, so grid column 1 lands in sheet column A, and grid row 0,
    // the headings, in sheet row 1.
    const std::pair<const char *, const char *> expected[] = {
        {"A1", "报警时间|黑体,11,-|thin|center/center"},
        {"C1", "报警内容|黑体,11,-|thin|center/center"},
        {"A2", "2024-01-31/08:05:09|Calibri,10,FF008000|thin|center/center"},
        {"B2", "#3|Calibri,10,FF008000|thin|center/center"},
        {"C2", "门开 <&>|Calibri,10,FF008000|thin|center/center"},
        {"B3", "0004|Calibri,10,FF008000|thin|center/center"},
        {"C3", "x|Calibri,10,FF008000|thin|center/center"},
    };
    for (const auto &[ref, text] : expected)
        EXPECT_EQ(described(cells, ref), QString::fromUtf8(text)) << ref;
    EXPECT_EQ(cells.size(), 9) << "three columns of three rows, the record number left out";
    // Only the heading row gets a height of its own.
    EXPECT_EQ(book["heights"].toObject().keys(), QStringList{"1"});
    EXPECT_EQ(book["heights"].toObject()["1"].toDouble(), 18);
    EXPECT_TRUE(book["merges"].toArray().isEmpty());
}

TEST_F(ViewerWorkbook, FloatValuesBecomeNumbers)
{
    // Eight cells less the record number fill A to G: "1.500000" at index 3 goes to C, "-0.250000"
    // to D and "2.0" to G. The date in A must remain text.
    const QStringList row{"7", "2024-01-31", "08:05:09", "1.500000", "-0.250000", "0.000000", "0.000000", "2.0"};
    ASSERT_EQ(exportGrid(gridOf({QStringList(8, QString()), row, row}), Language::English, excelWorkbookOpener()),
              std::nullopt);
    const QJsonObject cells =
        testing_support::readXlsx(root_.path() + QStringLiteral("/run/Dabrin/Book1.xlsx"))["cells"].toObject();
    EXPECT_EQ(described(cells, "C3"), "#1.5|Calibri,10,FF008000|thin|center/center");
    EXPECT_EQ(described(cells, "D2"), "#-0.25|Calibri,10,FF008000|thin|center/center");
    EXPECT_EQ(described(cells, "G3"), "#2|Calibri,10,FF008000|thin|center/center");
    EXPECT_EQ(cells["A2"].toObject()["value"].toString(), "2024-01-31");
    EXPECT_FALSE(cells.contains("H2")) << "columns A to G";
}

TEST_F(ViewerWorkbook, RefusedCallsAnswerFalse)
{
    // The application is kept inside the workbook object, and the test reaches it later through
    // application().
    ExcelWorkbook book(std::make_unique<outside::excel::Application>(root_.path()));
    EXPECT_FALSE(book.setCell(1, 1, QStringLiteral("x"))) << "before a workbook is added";
    EXPECT_FALSE(book.show()) << "nothing to show";
    ASSERT_TRUE(book.addWorkbook());
    // The calls run while this table is being filled, top to bottom and after addWorkbook()
    // succeeded, so each refusal comes from its argument and not from a missing workbook.
    const struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"cell row 0", book.setCell(0, 1, QString())},
        {"cell column past XFD", book.setCell(1, 16385, QString())},
        {"a range that names no cells", book.setFontSize(QStringLiteral("A1:"), 10)},
        {"font size 0", book.setFontSize(QStringLiteral("A1"), 0)},
        {"alignment over no cells", book.setAlignment(QStringLiteral("@1"), -4108, -4108)},
        {"row height past the sheet's", book.setRowHeight(1, 410)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.ok) << c.name;
    // 1048576 rows by 16384 columns is the full sheet, so this last cell must be accepted where
    // column 16385 was refused.
    EXPECT_TRUE(book.setCell(1048576, 16384, QStringLiteral("corner")));
    ASSERT_TRUE(book.show());
    ASSERT_EQ(book.application().shownFiles().size(), 1u);
    const QJsonObject cells = testing_support::readXlsx(book.application().shownFiles().front())["cells"].toObject();
    // A single key also shows that the refused setCell calls left nothing behind in the file.
    EXPECT_EQ(cells.keys(), QStringList{"XFD1048576"});
    EXPECT_EQ(described(cells, "XFD1048576"), "corner|Calibri,11,-|-|/");
}

TEST_F(ViewerWorkbook, NoFolderCountsAsNoExcel)
{
    QDir().mkpath(root_.path() + QStringLiteral("/run"));
    // With a plain file holding the name, the folder cannot be created and the export cannot save
    // its workbook.
    QFile blocker(root_.path() + QStringLiteral("/run/Dabrin"));   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RecordGrid grid = gridOf({{"数据ID", "a"}, {"1", "x"}, {"2", "y"}});
    // The operator gets the same message as when Excel is missing, since the export has only that
    // one answer to a workbook it cannot produce here.
    const auto message = exportGrid(grid, Language::English, excelWorkbookOpener());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, QStringLiteral("No Excel was installed in the system. Please install it before using this function！"));
}

} // namespace
} // namespace dabrin
