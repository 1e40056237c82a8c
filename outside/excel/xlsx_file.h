// One .xlsx file as libxlsxwriter writes it: a workbook of one sheet, its rows handed over in
// ascending order with each cell's value and format.
#pragma once

#include "outside/excel/excel.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace outside::excel::detail {

// The library's calls, found when the first workbook is made.
struct XlsxCalls;

// The text as XML 1.0 can hold it: control characters (but tab and line breaks), lone surrogates
// and the two non-characters are left out.
QString xmlSafe(const QString &text);

// Excel takes a text assigned to a cell that reads as a decimal number as that number. One with
// leading zeros ("0004") stays a text, so that no digits the text showed are lost.
bool isNumber(const QString &text);
// That number, or nullopt for a text that stays a text.
std::optional<double> numberOf(const QString &text);

// The refusals Excel gives, raised as AutomationError.
void checkCell(int row, int column);
void checkFontSize(int size);
void checkRowHeight(double points);
void checkColumnWidth(double width);
void checkText(const QString &value);

enum class Memory { WholeSheet, RowByRow };

class XlsxFile {
public:
    // Nothing when libxlsxwriter cannot be opened or cannot start the workbook.
    static std::unique_ptr<XlsxFile> create(const QString &path, Memory memory);
    ~XlsxFile();
    XlsxFile(const XlsxFile &) = delete;
    XlsxFile &operator=(const XlsxFile &) = delete;

    // One row: its height when set, its cells by column, the merges that start in it.
    void writeRow(int row, std::optional<double> height, const std::vector<std::pair<int, Cell>> &cells,
                  const std::vector<CellRange> &merges);
    void setColumnWidth(int column, double width);
    // True when every call went through and the file was written whole.
    bool close();
    QString error() const { return error_; }

private:
    XlsxFile() = default;
    lxw_format *formatOf(const CellFormat &format);
    void check(int result, const char *what);

    const XlsxCalls *calls_ = nullptr;
    QByteArray tmpdir_;   // the library may keep the pointer until the workbook closes
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    std::map<CellFormat, lxw_format *> formats_;
    QString error_;
};

} // namespace outside::excel::detail
