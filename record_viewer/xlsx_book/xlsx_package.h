// The .xlsx package of one sheet: its XML parts in a zip file.
#pragma once

#include "record_viewer/xlsx_book/xlsx_workbook.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace dabrin {

struct SheetCell {
    int row;
    int column;
    QString text;
    XlsxWorkbook::CellStyle style;
};

// Cells ordered by row, then column. Texts that read as plain decimal numbers are stored as numbers.
QByteArray sheetXml(const std::vector<SheetCell> &cells, const std::map<int, int> &rowHeights,
                    const std::vector<XlsxWorkbook::CellStyle> &styles);
QByteArray stylesXml(const std::vector<XlsxWorkbook::CellStyle> &styles);
// "A".."XFD".
QString columnName(int column);

bool writeXlsxPackage(const QString &path, const std::vector<SheetCell> &cells, const std::map<int, int> &rowHeights);

} // namespace dabrin
