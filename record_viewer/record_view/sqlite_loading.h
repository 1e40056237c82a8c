// Filling the grid from the SQLite record databases panels write: tables Ldata and Buffer1..12.
#pragma once

#include "record_viewer/record_view/display_format.h"
#include "record_viewer/record_view/record_grid.h"

#include <QString>

namespace dabrin {

inline constexpr int kSqliteBuffers = 12;

enum class SqliteLoad {
    Loaded,
    Empty,    // the table holds no rows; the grid is as it was
    Failed,   // no such database or table, a missing column, a value that is no word
};

// The table "Buffer" + buffer (1..12) in the layout of the format; the grid is only changed
// when the whole table was read.
SqliteLoad loadSqliteBuffer(RecordGrid &grid, const QString &path, int buffer, DisplayFormat format,
                            const ColumnTitles &titles, Language language);
// The table Ldata into the alarm layout's four columns; the layout is the caller's.
SqliteLoad loadSqliteAlarms(RecordGrid &grid, const QString &path);

} // namespace dabrin
