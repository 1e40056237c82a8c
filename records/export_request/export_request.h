// The export request: the clipboard text with which Orvex hands a list print, an Excel export or
// a screen print to Folivo. Orvex builds it here and Folivo parses it here, so both read one layout.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace records {

inline constexpr char16_t kLineEnd[] = u"\r\n";

enum class ExportJob : char16_t { Excel = u'E', ListPrint = u'P', ScreenPrint = u'B' };
enum class CaptionLanguage : char16_t { Chinese = u'0', English = u'1' };

// Record kind line: which layout the record file has.
enum class TableData { RecordBuffer, AlarmHistory, None };

// One column as a table element stores it: colour (6 hexadecimal digits) and width (hexadecimal
// digits) as texts, written unchanged.
struct ExportColumn {
    QString color;
    QString width;
    QString caption;
};

// The description a table element keeps in its hint (TableHint): the tail of a list request.
struct TableDescription {
    int columnCount = 0;
    TableData data = TableData::None;   // None: a recipe table, the count line alone
    QString recordFile;
    int bufferNumber = 0;               // record buffers only; Folivo does not read it
    std::vector<ExportColumn> columns;
};

// Every line ends with CR LF.
QString tableDescriptionText(const TableDescription &table);

// "OPExport#" + job letter + caption digit.
QString exportRequestFirstLine(ExportJob job, CaptionLanguage language);

// A screen table's request: first line, title, then the table description unchanged.
QString listRequestText(ExportJob job, CaptionLanguage language, const QString &title,
                        const QString &tableDescription);

// A screen print: title (at most 20 characters), width, height, no line end after the height.
QString screenPrintRequestText(CaptionLanguage language, const QString &title, int width, int height);

// The record-buffer window's request for buffer n: 11 columns, date and time first, then the ten
// values. captions are the 12 record column captions of the interface language.
QString recordBufferRequestText(ExportJob job, CaptionLanguage language, const QString &bufferChoiceText,
                                int buffer, const QString &recordFile, const std::array<QString, 12> &captions);

} // namespace records
