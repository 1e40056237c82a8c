// The rows an imported workbook gives table velno: the three named columns of its first sheet.
#pragma once

#include "records/lookup_table/lookup_store.h"
#include "records/lookup_table/workbook_sheet.h"

#include <array>

namespace lookup {

// The first row of the sheet holds the column names, matched without regard to case or
// surrounding blanks; every later row that is not blank in all three columns becomes a row.
// N1 takes an integer of 32 bits, written plainly or as a whole number such as "12.0"; a blank
// cell leaves N1 empty (that row is never found by number, and a text look-up that finds it
// writes nothing); any other value refuses the whole import, naming its row.
std::expected<std::vector<LookupRow>, QString> rowsFromSheet(const Sheet &sheet, const std::array<QString, 3> &columns);

// Reads the workbook and replaces the table's rows; on any failure the old rows stay.
std::expected<size_t, QString> importWorkbook(LookupStore &store, const QString &path, const std::array<QString, 3> &columns);

} // namespace lookup
