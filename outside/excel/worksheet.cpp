/*
 * Holds a whole worksheet in memory as a sparse map of cells and checks the arguments of the calls
 * that fill it. Range calls turn their reference into a CellRange and change the format of each
 * cell inside, creating the missing ones; calls for one cell go through the same lookup. Because
 * changes apply at once, a later call overrides an earlier one on the same property. Row heights,
 * column widths and merges are kept apart from the cells, for the writer to read through the const
 * accessors. The check functions are shared with the streamed sheet, so both refuse the same
 * values with AutomationError.
 */
#include "outside/excel/excel.h"
#include "outside/excel/xlsx_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>

namespace outside::excel {

namespace {

// Letters then digits, at most 3 and 7 of them; the number and the letters' column or nullopt.
std::optional<std::pair<int, int>> parseCorner(std::string_view text)
{
    size_t i = 0;
    int column = 0;
    // The letters are a base-26 number with digits 1 to 26: "AB" gives 1 * 26 + 2 = 28, and "XFD"
    // gives 16384, the last column. The caps of 3 letters and 7 digits keep both numbers well
    // inside an int before the limits are checked.
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && i < 3)
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i++])) - 'A' + 1);
    const size_t letters = i;
    int row = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - letters < 7)
        row = row * 10 + (text[i++] - '0');
    // Characters left over, such as a fourth letter, an eighth digit, a "$" or a second colon, end
    // up here as a refusal.
    if (letters == 0 || i == letters || i != text.size())
        return std::nullopt;
    if (row < 1 || row > kMostRows || column < 1 || column > kMostColumns)
        return std::nullopt;
    return std::pair{row, column};
}

} // namespace

namespace detail {

void checkCell(int row, int column)
{
    if (row < 1 || row > kMostRows || column < 1 || column > kMostColumns)
        throw AutomationError("no cell (" + std::to_string(row) + ", " + std::to_string(column) + ")");
}

void checkFontSize(int size)
{
    if (size < 1 || size > kMostPoints)
        throw AutomationError("font size " + std::to_string(size));
}

void checkRowHeight(double points)
{
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    // The column width check does the same.
    if (!(points >= 0 && points <= kMostPoints))
        throw AutomationError("row height " + std::to_string(points));
}

void checkColumnWidth(double width)
{
    if (!(width >= 0 && width <= 255))
        throw AutomationError("column width " + std::to_string(width));
}

void checkText(const QString &value)
{
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() > kMostCellCharacters)
        throw AutomationError("a text of " + std::to_string(value.size()) + " characters");
}

} // namespace detail

using namespace detail;

// Orders formats for use as a map key, with an unset optional before any set value. A field added
// to CellFormat must be added here as well, or formats differing only in it would share one entry
// in the writer's map.
bool CellFormat::operator<(const CellFormat &other) const
{
    const auto key = [](const CellFormat &f) {
        return std::tie(f.fontName, f.fontSize, f.bold, f.fontColor, f.horizontal, f.vertical, f.framed);
    };
    return key(*this) < key(other);
}

CellRange parseRange(std::string_view reference)
{
    const size_t colon = reference.find(':');
    // Without a colon the first substr takes the whole reference, and that one corner serves as
    // both ends. "C12:A2" becomes rows 2 to 12 and columns 1 to 3.
    const auto first = parseCorner(reference.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : parseCorner(reference.substr(colon + 1));
    if (!first || !last)
        throw AutomationError("no range \"" + std::string(reference) + "\"");
    return {std::min(first->first, last->first), std::min(first->second, last->second),
            std::max(first->first, last->first), std::max(first->second, last->second)};
}

QString columnName(int column)
{
    QString name;
    // There is no zero digit, hence the n - 1: 28 gives "B" and leaves 1, which gives "A" in
    // front, so "AB"; 26 gives "Z" and leaves 0. A column below 1 gives an empty name.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Finds or creates a cell. Only a new one takes the row's font size, as setRowFontSize has already
// changed those that existed. References stay good while other cells are added, as the cells live
// in a std::map.
Cell &Worksheet::at(int row, int column)
{
    checkCell(row, column);
    const auto [it, added] = cells_.try_emplace({row, column});
    if (added) {
        const auto rowSize = rowFontSizes_.find(row);
        if (rowSize != rowFontSizes_.end())
            it->second.format.fontSize = rowSize->second;
    }
    return it->second;
}

const Cell *Worksheet::cell(int row, int column) const
{
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : &it->second;
}

template <typename Change>
void Worksheet::forRange(const QString &range, Change change)
{
    const CellRange r = parseRange(range.toStdString());
    // Every cell of the range comes into being, even if it never gets a value: "A1:C10" makes 30
    // of them.
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int column = r.firstColumn; column <= r.lastColumn; ++column)
            change(at(row, column).format);
}

void Worksheet::merge(const QString &range)
{
    // Makes no cells, so a merged row may have none; writeXlsx handles such rows separately.
    merges_.push_back(parseRange(range.toStdString()));
}

void Worksheet::setFontName(const QString &range, const QString &name)
{
    forRange(range, [&](CellFormat &f) { f.fontName = name; });
}

void Worksheet::setHorizontalAlignment(const QString &range, int alignment)
{
    forRange(range, [&](CellFormat &f) { f.horizontal = alignment; });
}

void Worksheet::setVerticalAlignment(const QString &range, int alignment)
{
    forRange(range, [&](CellFormat &f) { f.vertical = alignment; });
}

void Worksheet::setBorders(const QString &range, int lineStyle)
{
    forRange(range, [&](CellFormat &f) { f.framed = lineStyle == xlContinuous; });
}

void Worksheet::setFontColor(const QString &range, int32_t color)
{
    forRange(range, [&](CellFormat &f) { f.fontColor = color; });
}

void Worksheet::setFontSize(const QString &range, int size)
{
    checkFontSize(size);
    forRange(range, [&](CellFormat &f) { f.fontSize = size; });
}

void Worksheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    checkRowHeight(points);
    rowHeights_[row] = points;
}

void Worksheet::setRowFontSize(int row, int size)
{
    checkCell(row, 1);
    checkFontSize(size);
    rowFontSizes_[row] = size;
    // Overwrites sizes that cells already had; a size given to a cell or range afterwards wins
    // again. The stored size serves cells created later.
    for (auto &[place, cell] : cells_)
        if (place.first == row)
            cell.format.fontSize = size;
}

void Worksheet::setValue(int row, int column, const QString &value)
{
    checkText(value);
    at(row, column).value = value;
}

void Worksheet::setCellFontSize(int row, int column, int size)
{
    checkFontSize(size);
    at(row, column).format.fontSize = size;
}

void Worksheet::setCellBold(int row, int column, bool bold)
{
    at(row, column).format.bold = bold;
}

void Worksheet::setCellFontColor(int row, int column, int32_t color)
{
    at(row, column).format.fontColor = color;
}

void Worksheet::setColumnWidth(int row, int column, double width)
{
    checkCell(row, column);
    checkColumnWidth(width);
    columnWidths_[column] = width;
}

Worksheet &Workbook::worksheets(int index)
{
    if (index != 1)
        throw AutomationError("no worksheet " + std::to_string(index));
    return sheet_;
}

} // namespace outside::excel
