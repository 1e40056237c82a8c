/*
 * Brings the first sheet of a workbook into the look-up table. readWorkbookRows reads the sheet
 * and has rowsFromSheet find the three named columns and check each row; the finished rows then go
 * to replaceRows of a LookupStore. Reading and storing can be called apart, or in one go through
 * importWorkbook. The first error ends the work with a message in the chosen language, and as all
 * rows are checked before storing begins, a bad cell leaves the table as it was.
 */
#include "records/lookup_table/lookup_import.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lookup {

namespace {

// Whole numbers are tried first; the detour through double accepts spellings such as "5.0" or
// "1e3", while "12.5" fails the floor test. Infinity and NaN are sorted out by isfinite, and the
// range is tested before the cast because converting a double that does not fit is undefined.
std::optional<int32_t> integerCell(const QString &text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(whole);
    }
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number != std::floor(number) || number < std::numeric_limits<int32_t>::min()
        || number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(number);
}

} // namespace

std::expected<std::vector<LookupRow>, QString> rowsFromSheet(const Sheet &sheet, const std::array<QString, 3> &columns,
                                                             Language language)
{
    if (sheet.rows.empty())
        return std::unexpected(platform::zhEn(language, "第一个工作表是空的", "the first sheet is empty"));
    // The first row the sheet holds is the header, whatever its row number.
    const auto &[headerRow, header] = *sheet.rows.begin();
    std::array<uint32_t, 3> index{};
    // The order of the columns is fixed: 0 is ID, 1 is N0, the text, and 2 is N1, the number.
    // index[k] receives the sheet column in which each was found.
    for (size_t k = 0; k < columns.size(); ++k) {
        const QString wanted = columns[k].trimmed();
        if (wanted.isEmpty())
            return std::unexpected(platform::zhEn(language, "没有为 %1 指定工作簿的列", "no workbook column is named for %1")
                                       .arg(k == 0 ? "ID" : k == 1 ? "N0" : "N1"));
        bool found = false;
        for (const auto &[column, name] : header) {
            // Blanks around a name and upper or lower case do not matter. If two headers match,
            // the first one wins.
            if (name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                index[k] = column;
                found = true;
                break;
            }
        }
        if (!found)
            return std::unexpected(
                platform::zhEn(language, "第一个工作表没有名为 \"%1\" 的列", "the first sheet has no column named \"%1\"").arg(wanted));
    }
    std::vector<LookupRow> rows;
    for (auto r = std::next(sheet.rows.begin()); r != sheet.rows.end(); ++r) {
        // ID and text keep their blanks and are stored that way; only the number is trimmed, as it
        // still has to be converted.
        const QString id = sheet.cell(r->first, index[0]);
        const QString text = sheet.cell(r->first, index[1]);
        const QString number = sheet.cell(r->first, index[2]).trimmed();
        // Blank rows are skipped before the limits are checked, so they do not count towards
        // kMaxLookupRows.
        if (id.trimmed().isEmpty() && text.trimmed().isEmpty() && number.isEmpty())
            continue;
        for (size_t k = 0; k < columns.size(); ++k) {
            // size() counts UTF-16 units, and for ID and text the outer blanks count too, since
            // they are stored.
            const qsizetype length = k == 0 ? id.size() : k == 1 ? text.size() : number.size();
            if (length > kMaxLookupCellCharacters)
                return std::unexpected(platform::zhEn(language, "第 %1 行: 列 \"%2\" 的单元格有 %3 个字符, 多于 %4 个",
                                                      "row %1: the cell in column \"%2\" holds %3 characters, more than %4")
                                           .arg(r->first + 1)
                                           .arg(columns[k].trimmed())
                                           .arg(length)
                                           .arg(kMaxLookupCellCharacters));
        }
        // Tested before the row is added: exactly kMaxLookupRows rows pass, and the next one that
        // is not blank ends the import.
        if (rows.size() == kMaxLookupRows)
            return std::unexpected(platform::zhEn(language, "第 %1 行: 表最多容纳 %2 行", "row %1: the table takes at most %2 rows")
                                       .arg(r->first + 1)
                                       .arg(kMaxLookupRows));
        LookupRow row{id, text, std::nullopt};
        // An empty number cell is allowed and leaves row.number without a value; only a filled
        // cell that cannot be converted is an error.
        if (!number.isEmpty()) {
            row.number = integerCell(number);
            if (!row.number)
                return std::unexpected(platform::zhEn(language, "第 %1 行: 列 \"%3\" 中的 \"%2\" 不是 32 位整数",
                                                      "row %1: \"%2\" in column \"%3\" is not a 32-bit integer")
                                           .arg(r->first + 1)
                                           .arg(number, columns[2].trimmed()));
        }
        rows.push_back(std::move(row));
    }
    (void)headerRow;
    return rows;
}

std::expected<WorkbookRows, QString> readWorkbookRows(const QString &path, const std::array<QString, 3> &columns,
                                                      Language language, std::stop_token stop)
{
    // The stop token reaches only the reading of the file; the checks after it run to their end.
    const auto sheet = readFirstSheet(path, language, std::move(stop));
    if (!sheet)
        return std::unexpected(sheet.error());
    auto rows = rowsFromSheet(*sheet, columns, language);
    if (!rows)
        return std::unexpected(rows.error());
    // The sheet's row count takes in the header and the skipped rows, so it can be larger than the
    // number of rows to store.
    WorkbookRows read{std::move(*rows), sheet->rows.size(), 0};
    for (const auto &row : sheet->rows)
        if (!row.second.empty())
            read.sheetColumns = std::max(read.sheetColumns, row.second.rbegin()->first + 1);
    return read;
}

// Opens a store of its own for the length of the call, so the caller needs only the path and the
// rows from readWorkbookRows.
std::expected<size_t, QString> storeWorkbookRowsInto(const QString &databasePath, const std::vector<LookupRow> &rows,
                                                     Language language, const ImportProgress &progress)
{
    auto store = LookupStore::open(databasePath, language);
    if (!store)
        return std::unexpected(store.error());
    if (const auto stored = (*store)->replaceRows(rows, progress); !stored)
        return std::unexpected(stored.error());
    return rows.size();
}

std::expected<size_t, QString> importWorkbook(LookupStore &store, const QString &path, const std::array<QString, 3> &columns,
                                              Language language, const ImportProgress &progress)
{
    // No stop token is passed on, so a caller who wants to cancel the reading has to use
    // readWorkbookRows and store the rows separately.
    const auto read = readWorkbookRows(path, columns, language);
    if (!read)
        return std::unexpected(read.error());
    if (const auto stored = store.replaceRows(read->rows, progress); !stored)
        return std::unexpected(stored.error());
    return read->rows.size();
}

std::expected<size_t, QString> importWorkbookInto(const QString &databasePath, const QString &path,
                                                  const std::array<QString, 3> &columns, Language language,
                                                  const ImportProgress &progress)
{
    // The database is opened before the workbook is read, so one that cannot be opened is reported
    // without the wait for a long sheet.
    auto store = LookupStore::open(databasePath, language);
    if (!store)
        return std::unexpected(store.error());
    return importWorkbook(**store, path, columns, language, progress);
}

} // namespace lookup
