/*
 * Collects an export's cells, row heights and style changes in memory and writes them to a file
 * only on save. The setters refuse values outside their limits, and anything at all before
 * addWorkbook. Style changes stay an ordered list that is resolved per cell at saving, so a range
 * may be styled before or after its cells are filled, while a later change overrides an earlier
 * one of the same kind.
 */
#include "record_viewer/xlsx_book/xlsx_workbook.h"

#include "platform/machine_root.h"
#include "platform/programs.h"
#include "record_viewer/xlsx_book/xlsx_package.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

namespace dabrin {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Each export makes this few style changes; more is a caller gone wrong.
constexpr size_t kMaxChanges = 64;

// Answers row first, then column. "AB12" gives column 1 * 26 + 2 = 28 and so {12, 28}. The pattern
// allows three letters and seven digits, so neither number can overflow before the limits are
// checked; lower case and "$" are refused.
std::optional<std::pair<int, int>> parseCell(const QString &text)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const auto m = cell.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar c : m.capturedView(1))
        column = column * 26 + (c.unicode() - 'A' + 1);
    const int row = m.capturedView(2).toInt();
    if (row > kMaxRows || column > kMaxColumns)
        return std::nullopt;
    return std::pair{row, column};
}

bool inside(const SheetRange &r, const XlsxWorkbook::Cell &cell)
{
    return cell.first >= r.firstRow && cell.first <= r.lastRow && cell.second >= r.firstColumn
        && cell.second <= r.lastColumn;
}

} // namespace

// A single address is both first and last, giving a range of one cell.
std::optional<SheetRange> parseSheetRange(const QString &address)
{
    const QStringList ends = address.split(QLatin1Char(':'));
    if (ends.size() > 2)
        return std::nullopt;
    const auto first = parseCell(ends.front());
    const auto last = parseCell(ends.back());
    if (!first || !last)
        return std::nullopt;
    // Corners may come in either order: "L101:B2" becomes the same range as "B2:L101".
    return SheetRange{std::min(first->first, last->first), std::min(first->second, last->second),
                      std::max(first->first, last->first), std::max(first->second, last->second)};
}

bool XlsxWorkbook::addWorkbook()
{
    added_ = true;
    return true;
}

bool XlsxWorkbook::setRowHeight(int row, int height)
{
    if (!added_ || row < 1 || row > kMaxRows || height < 0 || height > 409)
        return false;
    rowHeights_[row] = height;
    return true;
}

bool XlsxWorkbook::setCell(int row, int column, const QString &text)
{
    if (!added_ || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return false;
    // A second text for the same cell replaces the first. The map's order, row then column, is the
    // one sheetXml needs.
    texts_[{row, column}] = text;
    return true;
}

// Every style setter ends here; a bad address or a 65th change is refused and leaves the list as
// it was.
bool XlsxWorkbook::change(const QString &range, StyleChange::What what, int number, const QString &name)
{
    const auto r = parseSheetRange(range);
    if (!added_ || !r || changes_.size() >= kMaxChanges)
        return false;
    changes_.push_back(StyleChange{*r, what, number, name});
    return true;
}

bool XlsxWorkbook::setFontSize(const QString &range, int size)
{
    return size > 0 && size < 410 && change(range, StyleChange::What::FontSize, size);
}

bool XlsxWorkbook::setFontName(const QString &range, const QString &name)
{
    return change(range, StyleChange::What::FontName, 0, name);
}

bool XlsxWorkbook::setFontColor(const QString &range, int color)
{
    // Negative numbers are refused, as -1 in CellStyle stands for no colour.
    return color >= 0 && color <= 0xFFFFFF && change(range, StyleChange::What::FontColor, color);
}

bool XlsxWorkbook::setBorderLineStyle(const QString &range, int style)
{
    return change(range, StyleChange::What::Border, style);
}

bool XlsxWorkbook::setAlignment(const QString &range, int horizontal, int vertical)
{
    // Stored as 1 only when both directions are -4108; any other pair switches centring off for
    // the range.
    return change(range, StyleChange::What::Alignment, horizontal == -4108 && vertical == -4108 ? 1 : 0);
}

XlsxWorkbook::CellStyle XlsxWorkbook::styleOf(const Cell &cell) const
{
    CellStyle style;
    // Changes run in the order they were made: size 20 on "A1:L1" and then 12 on "A1" leaves A1 at
    // 12 and B1 at 20.
    for (const StyleChange &c : changes_) {
        if (!inside(c.range, cell))
            continue;
        switch (c.what) {
        case StyleChange::What::FontSize: style.fontSize = c.number; break;
        case StyleChange::What::FontName: style.fontName = c.name; break;
        case StyleChange::What::FontColor: style.fontColor = c.number; break;
        case StyleChange::What::Border: style.border = c.number == 1; break;
        case StyleChange::What::Alignment: style.centred = c.number == 1; break;
        }
    }
    return style;
}

bool XlsxWorkbook::save() const
{
    if (!added_)
        return false;
    std::vector<SheetCell> cells;
    cells.reserve(texts_.size());
    // Only cells that were given a text are written, if only an empty one; a style over other
    // cells leaves no trace in the file.
    for (const auto &[at, text] : texts_)
        cells.push_back(SheetCell{at.first, at.second, text, styleOf(at)});
    return writeXlsxPackage(path_, cells, rowHeights_);
}

bool XlsxWorkbook::show()
{
    // The desktop is asked only once the file is written.
    return save() && platform::shellOpen(path_);
}

WorkbookOpener xlsxWorkbookOpener()
{
    // The body runs for each export, so the time stamp, down to the millisecond, names a new file
    // each time.
    return [] {
        const QString folder = platform::machineRoot() + QStringLiteral("/run/Dabrin");
        QDir().mkpath(folder);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
        return std::make_unique<XlsxWorkbook>(folder + QStringLiteral("/Book-") + stamp + QStringLiteral(".xlsx"));
    };
}

} // namespace dabrin
