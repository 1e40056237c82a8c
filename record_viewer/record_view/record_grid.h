// The record grid's content without a window: a fixed title row and the record rows, with the
// column widths of the layouts the viewer shows.
#pragma once

#include "platform/interface_language.h"
#include "record_viewer/record_view/display_format.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

namespace dabrin {

using platform::Language;

// Entries 0..11 the Chinese titles of grid columns 1..12, 12..23 the English ones.
using ColumnTitles = std::array<QString, 24>;

// Row 0 is the fixed title row; a grid has at least two rows and two columns, as the window's
// grid keeps one row below its fixed row.
class RecordGrid {
public:
    RecordGrid() { clear(); }

    int rowCount() const { return static_cast<int>(cells_.size()); }
    int columnCount() const { return columns_; }
    // Out of range reads as empty text.
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // Keeps the texts inside the new size.
    void resize(int columns, int rows);
    // Two rows, two columns, no texts, no widths.
    void clear();

    int defaultWidth() const { return defaultWidth_; }
    int columnWidth(int column) const;
    void setDefaultWidth(int width) { defaultWidth_ = width; }
    void setColumnWidth(int column, int width) { widths_[column] = width; }

    // How many record rows the last load filled; the counter shows it.
    int records() const { return records_; }
    void setRecords(int records) { records_ = records; }

private:
    int columns_ = 2;
    std::vector<QStringList> cells_;
    int defaultWidth_ = 66;
    std::map<int, int> widths_;
    int records_ = 0;
};

// Column count, widths and title row of the record-buffer layout of a format.
void setBufferLayout(RecordGrid &grid, DisplayFormat format, const ColumnTitles &titles, Language language);
void setAlarmLayout(RecordGrid &grid, Language language);
// Grid column 1 "日期", 2 "时间", then "数据1".. (English "Date", "Time", "Data1"..).
QString defaultColumnTitle(int column, Language language);
// Titles 1..12 of the language into the fixed row, as far as the grid has columns; an empty
// title shows the column's default one.
void setTitleRow(RecordGrid &grid, const ColumnTitles &titles, Language language);

QString dataIdTitle(Language language);

} // namespace dabrin
