// The .xlsx workbook behind the export, read back by Python's own zip and XML readers.
#include "record_viewer/record_view/grid_export.h"
#include "record_viewer/xlsx_book/xlsx_package.h"
#include "record_viewer/xlsx_book/xlsx_workbook.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dabrin {
namespace {

// Prints each cell as "ref=value|font name,size,colour|border|alignment", one a line, row order.
const char kReadBack[] = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = set(z.namelist())
for part in ['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', 'xl/_rels/workbook.xml.rels']:
    assert part in names, part
    ET.fromstring(z.read(part))
st = ET.fromstring(z.read('xl/styles.xml'))
fonts = st.findall('m:fonts/m:font', ns)
xfs = st.findall('m:cellXfs/m:xf', ns)
borders = st.findall('m:borders/m:border', ns)
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.findall('m:sheetData/m:row', ns):
    if row.get('ht'):
        print('row', row.get('r'), 'height', row.get('ht'))
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        t = c.find('m:is/m:t', ns)
        value = ('#' + v.text) if v is not None else (t.text if t is not None else '')
        xf = xfs[int(c.get('s'))]
        font = fonts[int(xf.get('fontId'))]
        colour = font.find('m:color', ns)
        border = borders[int(xf.get('borderId'))].find('m:left', ns).get('style') or '-'
        align = xf.find('m:alignment', ns)
        print('%s=%s|%s,%s,%s|%s|%s' % (c.get('r'), value, font.find('m:name', ns).get('val'),
              font.find('m:sz', ns).get('val'), colour.get('rgb') if colour is not None else '-', border,
              align.get('horizontal') if align is not None else '-'))
)";

// Runs the script above on a finished workbook and returns its output lines. A broken zip, a
// missing part or bad XML makes the script raise, which shows here as a non-zero exit code. With
// -c, Python puts the path in sys.argv[1]. In the result a # marks a cell stored as a number, and
// a dash a property that is not set.
QStringList readBack(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReadBack), path});
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(XlsxBook, RangesAndColumnNames)
{
    // Each range is first row, first column, last row, last column, so A1:L101 ends in 101 and 12.
    // Corners may come in any order: B5:A1 gives the same block as A1:B5. A sheet ends at column
    // XFD, 24 * 676 + 6 * 26 + 4 = 16384, and at row 1048576; one past either gives nothing, as do
    // lower-case letters and half-written ranges.
    const struct {
        const char *address;
        std::optional<std::array<int, 4>> range;
    } cases[] = {
        {"A1", std::array{1, 1, 1, 1}},
        {"A1:L101", std::array{1, 1, 101, 12}},
        {"B5:A1", std::array{1, 1, 5, 2}},
        {"XFD1048576", std::array{1048576, 16384, 1048576, 16384}},
        {"XFE1", std::nullopt}, {"A1048577", std::nullopt}, {"A0", std::nullopt}, {"a1", std::nullopt},
        {"A1:B2:C3", std::nullopt}, {"", std::nullopt}, {"A1:", std::nullopt}, {"1A", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto r = parseSheetRange(QString::fromLatin1(c.address));
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.address;
        if (r) {
            EXPECT_EQ((std::array{r->firstRow, r->firstColumn, r->lastRow, r->lastColumn}), *c.range) << c.address;
        }
    }
    EXPECT_EQ(columnName(1), QStringLiteral("A"));
    EXPECT_EQ(columnName(26), QStringLiteral("Z"));
    // Column letters have no zero digit: after Z for 26 comes AA for 27.
    EXPECT_EQ(columnName(27), QStringLiteral("AA"));
    EXPECT_EQ(columnName(16384), QStringLiteral("XFD"));
}

TEST(XlsxBook, ExportedGridReadsBackWithItsFormats)
{
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    RecordGrid grid;
    grid.resize(4, 3);
    // The cells are picked for what XML and a sheet do with them. The angle brackets and the
    // ampersand must survive escaping, while 0x01 and a lone surrogate cannot stand in XML 1.0 and
    // are left out, so the last cell is just x. 3 is stored as a number, but 0004 stays text and
    // keeps its zeros.
    const QStringList rows[] = {{"数据ID", "报警时间", "报警编号", "报警内容"},
                                {"1", "2024-01-31/08:05:09", "3", QStringLiteral("门开 <&>") + QChar(0x01)},
                                {"2", "2024-01-31/08:05:10", "0004", QString(QChar(0xD800)) + "x"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setCell(c, r, rows[r][c]);
    ASSERT_EQ(exportGrid(grid, Language::Chinese, xlsxWorkbookOpener()), std::nullopt);
    // The test does not know the workbook's file name beforehand, so it searches the folder, which
    // must hold exactly one.
    const QStringList books = QDir(root.path() + QStringLiteral("/run/Dabrin")).entryList({QStringLiteral("*.xlsx")});
    ASSERT_EQ(books.size(), 1);
    const QString path = root.path() + QStringLiteral("/run/Dabrin/") + books.front();
    QFile opened(root.path() + QStringLiteral("/run/shell-open.log"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(opened.readAll()).contains(path)) << "handed to the desktop";
    // Grid column 1 is sheet column A, as the record number stays out. The export names a font for
    // the titles only, so the data rows show the workbook's default, Calibri, at their own size
    // 10. The titles get no colour, hence their dash.
    EXPECT_EQ(readBack(path), (QStringList{
        "row 1 height 18",
        "A1=报警时间|黑体,11,-|thin|center", "B1=报警编号|黑体,11,-|thin|center", "C1=报警内容|黑体,11,-|thin|center",
        "A2=2024-01-31/08:05:09|Calibri,10,FF008000|thin|center", "B2=#3|Calibri,10,FF008000|thin|center",
        "C2=门开 <&>|Calibri,10,FF008000|thin|center",
        "A3=2024-01-31/08:05:10|Calibri,10,FF008000|thin|center", "B3=0004|Calibri,10,FF008000|thin|center",
        "C3=x|Calibri,10,FF008000|thin|center"}));
    qunsetenv("ZEMLOR_ROOT");
}

TEST(XlsxBook, RefusesCallsOutsideTheSheet)
{
    QTemporaryDir dir;
    XlsxWorkbook book(dir.filePath(QStringLiteral("b.xlsx")));
    EXPECT_FALSE(book.setCell(1, 1, QStringLiteral("x"))) << "before a workbook is added";
    EXPECT_FALSE(book.save());
    ASSERT_TRUE(book.addWorkbook());
    // The calls run while the table is filled, in the order written, on a workbook that has been
    // added; so each false comes from the arguments.
    const struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"cell row 0", book.setCell(0, 1, QString())},
        {"cell column past XFD", book.setCell(1, 16385, QString())},
        {"bad range", book.setFontSize(QStringLiteral("A1:"), 10)},
        {"font size 0", book.setFontSize(QStringLiteral("A1"), 0)},
        {"colour past 24 bits", book.setFontColor(QStringLiteral("A1"), 0x1000000)},
        {"row height past the sheet's", book.setRowHeight(1, 410)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.ok) << c.name;
    EXPECT_TRUE(book.setCell(1048576, 16384, QStringLiteral("corner")));
    ASSERT_TRUE(book.save());
    // One cell is all that reads back: the refused calls left no cell or row height behind, and
    // the corner cell shows the defaults, Calibri 11 without colour, border or alignment.
    EXPECT_EQ(readBack(book.path()), QStringList{"XFD1048576=corner|Calibri,11,-|-|-"});
}

} // namespace
} // namespace dabrin
