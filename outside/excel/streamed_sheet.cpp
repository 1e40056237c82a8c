// A worksheet that goes to its file row by row: range formats kept as rules, one row in memory.
#include "outside/excel/excel.h"
#include "outside/excel/xlsx_file.h"

#include <QFile>

#include <functional>

namespace outside::excel {

using namespace detail;

namespace {

// One formatting call kept for later. flush runs change on each cell of the range, in the order
// the calls came, so for the same property the later rule wins.
struct Rule {
    CellRange range;
    std::function<void(CellFormat &)> change;
};

// What a cell's own calls set; each one wins over the ranges' formats.
struct OwnCell {
    QString value;
    // An unset optional means the cell's own calls said nothing, so what the row size and the
    // rules gave stays; a bold of false is set, and does override a bold from a rule.
    std::optional<int> fontSize;
    std::optional<bool> bold;
    std::optional<int32_t> fontColor;
};

bool covers(const CellRange &r, int row) { return row >= r.firstRow && row <= r.lastRow; }

} // namespace

struct StreamedSheet::Impl {
    std::unique_ptr<XlsxFile> file;
    // Rules and merges stay here until the sheet ends and are searched again for every row, so the
    // cost of a row grows with the number of range calls, not with the rows written.
    std::vector<Rule> rules;
    std::vector<CellRange> merges;
    std::map<int, double> heights;        // rows not yet written
    std::map<int, int> rowFontSizes;
    int current = 0;                      // the row being filled; 0 before the first
    std::map<int, OwnCell> rowCells;      // its cells by column
    // The last row that a rule, a merge or a height reaches; close goes on to it even when no cell
    // was written that far down.
    int lastRuleRow = 0;
    bool closed = false;

    // The row being filled still takes formats; the rows before it are in the file.
    void refuseWritten(int row, const char *what) const
    {
        if (closed)
            throw AutomationError("the workbook is closed");
        // A row equal to current passes, because its cells go out only when the filling moves on.
        // With current at 5, a range from row 5 is taken and one from row 4 is refused, even if it
        // reaches down to row 20.
        if (row < current)
            throw AutomationError("row " + std::to_string(row) + " is already written: " + what);
    }

    void addRule(const QString &range, std::function<void(CellFormat &)> change)
    {
        const CellRange r = parseRange(range.toStdString());
        refuseWritten(r.firstRow, "a range's format comes before its rows");
        // The change is stored, not run, so whatever it captures must outlive the caller's
        // arguments; the setters below therefore capture by value.
        rules.push_back({r, std::move(change)});
        lastRuleRow = std::max(lastRuleRow, r.lastRow);
    }

    // Tells whether a row without written cells must still go out. A row font size does not count,
    // as it shows nothing without a cell.
    bool needed(int r) const
    {
        if (heights.contains(r))
            return true;
        for (const Rule &rule : rules)
            if (covers(rule.range, r))
                return true;
        for (const CellRange &m : merges)
            if (m.firstRow == r)
                return true;
        return false;
    }

    // Builds the row's cells in layers, weakest first: the row's font size, then the rules in call
    // order, then the cell's own settings. The map keeps the columns ascending and holds a column
    // once, however many rules cover it.
    void flush(int r)
    {
        // Every column a range covers in this row holds a cell, as a range's format makes one.
        std::map<int, CellFormat> formats;
        for (const auto &[column, own] : rowCells)
            formats.try_emplace(column);
        for (const Rule &rule : rules)
            if (covers(rule.range, r))
                for (int c = rule.range.firstColumn; c <= rule.range.lastColumn; ++c)
                    formats.try_emplace(c);
        const auto rowSize = rowFontSizes.find(r);
        std::vector<std::pair<int, Cell>> cells;
        cells.reserve(formats.size());
        for (auto &[column, format] : formats) {
            // Comes before the rules, so a range's font size beats the row's whichever call was
            // made first.
            if (rowSize != rowFontSizes.end())
                format.fontSize = rowSize->second;
            for (const Rule &rule : rules)
                if (covers(rule.range, r) && column >= rule.range.firstColumn && column <= rule.range.lastColumn)
                    rule.change(format);
            Cell cell;
            cell.format = format;
            if (const auto own = rowCells.find(column); own != rowCells.end()) {
                cell.value = own->second.value;
                if (own->second.fontSize)
                    cell.format.fontSize = own->second.fontSize;
                if (own->second.bold)
                    cell.format.bold = own->second.bold;
                if (own->second.fontColor)
                    cell.format.fontColor = own->second.fontColor;
            }
            cells.emplace_back(column, std::move(cell));
        }
        std::vector<CellRange> starting;
        for (const CellRange &m : merges)
            if (m.firstRow == r)
                starting.push_back(m);
        const auto height = heights.find(r);
        file->writeRow(r, height == heights.end() ? std::nullopt : std::optional(height->second), cells, starting);
        // The height is dropped once written, so heights holds only rows still to come.
        if (height != heights.end())
            heights.erase(height);
        // The next row starts empty; a reference handed out by at for this row is dead from here
        // on.
        rowCells.clear();
    }

    // Writes the row being filled and every row before target that still has something to show.
    void advanceTo(int target)
    {
        // current is 0 until the first cell is touched, and there is no row 0 to write. Moving
        // from row 3 to row 7 writes row 3, then those of rows 4 to 6 that needed picks, and
        // leaves row 7 open for filling.
        if (current > 0)
            flush(current);
        for (int r = current + 1; r < target; ++r)
            if (needed(r))
                flush(r);
        current = target;
    }

    // Each call that touches a cell comes through here, and a call for a later row is what sends
    // the earlier ones to the file. The reference is good only until the next move to another row.
    OwnCell &at(int r, int column)
    {
        checkCell(r, column);
        if (closed)
            throw AutomationError("the workbook is closed");
        if (r < current)
            throw AutomationError("row " + std::to_string(r) + " is already written");
        if (r > current)
            advanceTo(r);
        return rowCells[column];
    }
};

StreamedSheet::StreamedSheet(QString path) : impl_(std::make_unique<Impl>()), path_(std::move(path))
{
    // Row-by-row mode is what keeps memory to one row, and it is why rows have to be handed over
    // in ascending order.
    impl_->file = XlsxFile::create(path_, Memory::RowByRow);
    if (!impl_->file)
        throw AutomationError("cannot start " + path_.toStdString());
}

StreamedSheet::~StreamedSheet()
{
    if (!impl_->closed) {
        // A workbook never shown leaves no file behind.
        impl_->file.reset();
        QFile::remove(path_);
    }
}

void StreamedSheet::merge(const QString &range)
{
    const CellRange r = parseRange(range.toStdString());
    // Rows leave one at a time, and writeRow gets a merge together with the cells of the row it
    // starts in.
    if (r.firstRow != r.lastRow)
        throw AutomationError("a streamed merge spans one row");
    impl_->refuseWritten(r.firstRow, "a merge comes before its row");
    impl_->merges.push_back(r);
    impl_->lastRuleRow = std::max(impl_->lastRuleRow, r.lastRow);
}

void StreamedSheet::setFontName(const QString &range, const QString &name)
{
    impl_->addRule(range, [name](CellFormat &f) { f.fontName = name; });
}

void StreamedSheet::setHorizontalAlignment(const QString &range, int alignment)
{
    impl_->addRule(range, [alignment](CellFormat &f) { f.horizontal = alignment; });
}

void StreamedSheet::setVerticalAlignment(const QString &range, int alignment)
{
    impl_->addRule(range, [alignment](CellFormat &f) { f.vertical = alignment; });
}

void StreamedSheet::setBorders(const QString &range, int lineStyle)
{
    // Any style other than xlContinuous takes away a frame that an earlier rule gave.
    impl_->addRule(range, [lineStyle](CellFormat &f) { f.framed = lineStyle == xlContinuous; });
}

void StreamedSheet::setFontColor(const QString &range, int32_t color)
{
    impl_->addRule(range, [color](CellFormat &f) { f.fontColor = color; });
}

void StreamedSheet::setFontSize(const QString &range, int size)
{
    checkFontSize(size);
    impl_->addRule(range, [size](CellFormat &f) { f.fontSize = size; });
}

void StreamedSheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    checkRowHeight(points);
    impl_->refuseWritten(row, "a row's height comes before its cells are left");
    impl_->heights[row] = points;
    impl_->lastRuleRow = std::max(impl_->lastRuleRow, row);
}

void StreamedSheet::setRowFontSize(int row, int size)
{
    checkCell(row, 1);
    checkFontSize(size);
    impl_->refuseWritten(row, "a row's font size comes before its cells are left");
    impl_->rowFontSizes[row] = size;
}

void StreamedSheet::setValue(int row, int column, const QString &value)
{
    // Checked before at, since at may already write out the current row; a refused text thus
    // leaves the sheet where it was. setCellFontSize keeps the same order.
    checkText(value);
    impl_->at(row, column).value = value;
}

void StreamedSheet::setCellFontSize(int row, int column, int size)
{
    checkFontSize(size);
    impl_->at(row, column).fontSize = size;
}

void StreamedSheet::setCellBold(int row, int column, bool bold)
{
    impl_->at(row, column).bold = bold;
}

void StreamedSheet::setCellFontColor(int row, int column, int32_t color)
{
    impl_->at(row, column).fontColor = color;
}

void StreamedSheet::setColumnWidth(int row, int column, double width)
{
    // The row is only checked for being on the sheet. A width belongs to the column and is not
    // held to the order of rows, so it may come while any row is being filled.
    checkCell(row, column);
    checkColumnWidth(width);
    if (impl_->closed)
        throw AutomationError("the workbook is closed");
    impl_->file->setColumnWidth(column, width);
}

void StreamedSheet::close()
{
    if (impl_->closed)
        throw AutomationError("the workbook is closed");
    // One past the last row of interest, so that this row is flushed too: with current 5 and
    // lastRuleRow 12 the target is 13, which writes row 5 and the needed ones of 6 to 12.
    impl_->advanceTo(std::max(impl_->current, impl_->lastRuleRow) + 1);
    impl_->closed = true;
    const bool written = impl_->file->close();
    // Copied out before the reset, because the text lives in the file object.
    const QString error = impl_->file->error();
    impl_->file.reset();
    if (!written) {
        QFile::remove(path_);
        throw AutomationError("cannot write " + path_.toStdString() + ": " + error.toStdString());
    }
}

} // namespace outside::excel
