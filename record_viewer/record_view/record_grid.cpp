/*
 * Keeps the table as one string list per row, all of them columns_ long, which is what lets cell
 * and setCell index a row after a plain bounds check. resize upholds that rule, and clear and both
 * layouts go through it. A layout has to resize before it writes titles, because setCell silently
 * drops a text outside the grid.
 */
#include "record_viewer/record_view/record_grid.h"

#include <algorithm>

namespace dabrin {

QString RecordGrid::cell(int column, int row) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return {};
    return cells_[static_cast<size_t>(row)][column];
}

void RecordGrid::setCell(int column, int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return;
    cells_[static_cast<size_t>(row)][column] = text;
}

void RecordGrid::resize(int columns, int rows)
{
    // The floor of two means that a title row with no records still has a blank row below it, so
    // the row count cannot stand for the record count; records_ carries that.
    columns_ = std::max(columns, 2);
    cells_.resize(static_cast<size_t>(std::max(rows, 2)));
    for (auto &row : cells_) {
        while (row.size() > columns_)
            row.removeLast();
        while (row.size() < columns_)
            row.append(QString());
    }
}

void RecordGrid::clear()
{
    // resize keeps the texts that fit, so the rows have to be dropped first for the new 2 x 2 grid
    // to be blank.
    cells_.clear();
    widths_.clear();
    defaultWidth_ = 66;
    records_ = 0;
    resize(2, 2);
}

int RecordGrid::columnWidth(int column) const
{
    const auto it = widths_.find(column);
    return it == widths_.end() ? defaultWidth_ : it->second;
}

QString dataIdTitle(Language language)
{
    return language == Language::Chinese ? QStringLiteral("数据ID") : QStringLiteral("Data ID");
}

QString defaultColumnTitle(int column, Language language)
{
    const bool zh = language == Language::Chinese;
    if (column == 1)
        return zh ? QStringLiteral("日期") : QStringLiteral("Date");
    if (column == 2)
        return zh ? QStringLiteral("时间") : QStringLiteral("Time");
    // Value columns start at grid column 3, so column 3 gives "Data1" and column 12 "Data10".
    return (zh ? QStringLiteral("数据%1") : QStringLiteral("Data%1")).arg(column - 2);
}

void setTitleRow(RecordGrid &grid, const ColumnTitles &titles, Language language)
{
    // Titles nobody has edited yet are empty; the grid and the workbook made from it show what
    // the column holds instead of a blank head.
    const size_t base = language == Language::Chinese ? 0 : 12;
    // Column 1 reads titles[0] in Chinese and titles[12] in English; a narrower grid ends the loop
    // early.
    for (int c = 1; c <= 12 && c < grid.columnCount(); ++c) {
        const QString &title = titles[base + static_cast<size_t>(c) - 1];
        grid.setCell(c, 0, title.isEmpty() ? defaultColumnTitle(c, language) : title);
    }
}

void setBufferLayout(RecordGrid &grid, DisplayFormat format, const ColumnTitles &titles, Language language)
{
    // The three extra columns are ID, date and time. The row count stays, so old record texts
    // remain until a loader overwrites or cuts them.
    grid.resize(3 + valueColumnCount(format), grid.rowCount());
    grid.setDefaultWidth(isWide(format) ? 125 : 62);
    grid.setColumnWidth(0, 60);
    grid.setColumnWidth(1, 82);
    grid.setColumnWidth(2, 82);
    grid.setCell(0, 0, dataIdTitle(language));
    setTitleRow(grid, titles, language);
}

void setAlarmLayout(RecordGrid &grid, Language language)
{
    // Column 0 gets no width here and falls back to the default one unless a width was set for it
    // earlier.
    grid.resize(4, grid.rowCount());
    grid.setColumnWidth(1, 150);
    grid.setColumnWidth(2, 68);
    grid.setColumnWidth(3, 200);
    const bool zh = language == Language::Chinese;
    const QStringList titles = zh ? QStringList{QStringLiteral("数据ID"), QStringLiteral("报警时间"),
                                                QStringLiteral("报警编号"), QStringLiteral("报警内容")}
                                  : QStringList{QStringLiteral("Data ID"), QStringLiteral("Alarm Time"),
                                                QStringLiteral("Alarm No."), QStringLiteral("Alarm Content")};
    for (int c = 0; c < 4; ++c)
        grid.setCell(c, 0, titles[c]);
}

} // namespace dabrin
