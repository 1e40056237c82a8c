// The rows an imported workbook gives table velno: the three named columns of its first sheet.
#pragma once

#include "records/lookup_table/lookup_store.h"
#include "records/lookup_table/workbook_sheet.h"

#include <array>
#include <functional>

namespace lookup {

// Table velno holds short texts and numbers: a longer cell in one of the three columns refuses
// the import naming its row, and so does a sheet of more rows than the table takes. Together
// they bound what one import writes (a 96 KB workbook can name one huge shared string in every
// row).
inline constexpr qsizetype kMaxLookupCellCharacters = 255;
inline constexpr size_t kMaxLookupRows = 100'000;

// Rows written so far and all rows to write.
using ImportProgress = std::function<void(size_t done, size_t total)>;

// The first row of the sheet holds the column names, matched without regard to case or
// surrounding blanks; every later row that is not blank in all three columns becomes a row.
// N1 takes an integer of 32 bits, written plainly or as a whole number such as "12.0"; a blank
// cell leaves N1 empty (that row is never found by number, and a text look-up that finds it
// writes nothing); any other value refuses the whole import, naming its row. The refusal is in the
// language given, as the window shows it.
std::expected<std::vector<LookupRow>, QString> rowsFromSheet(const Sheet &sheet, const std::array<QString, 3> &columns,
                                                             Language language);

// What a workbook brings, read and checked, before it replaces anything: the rows for the table
// and the size of the sheet they came from, for the operator to see first.
struct WorkbookRows {
    std::vector<LookupRow> rows;
    size_t sheetRows = 0;
    uint32_t sheetColumns = 0;
};
// A stop requested ends the .xls reader and the read.
std::expected<WorkbookRows, QString> readWorkbookRows(const QString &path, const std::array<QString, 3> &columns,
                                                      Language language, std::stop_token stop = {});
// Replaces the table's rows with them over a connection of its own to the database file; on any
// failure the old rows stay.
std::expected<size_t, QString> storeWorkbookRowsInto(const QString &databasePath, const std::vector<LookupRow> &rows,
                                                     Language language, const ImportProgress &progress = {});

// Reads the workbook and replaces the table's rows; on any failure the old rows stay.
std::expected<size_t, QString> importWorkbook(LookupStore &store, const QString &path, const std::array<QString, 3> &columns,
                                              Language language, const ImportProgress &progress = {});

// The same over a connection of its own to the database file, so that it may run on a thread of
// its own while the window's connection goes on looking up.
std::expected<size_t, QString> importWorkbookInto(const QString &databasePath, const QString &path,
                                                  const std::array<QString, 3> &columns, Language language,
                                                  const ImportProgress &progress = {});

} // namespace lookup
