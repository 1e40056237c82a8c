// The memo book on paper and in a workbook: the lines of a printed entry and the sheet of the
// whole journal.
#pragma once

#include "records/memo_book/memo_book.h"

#include <QStringList>

#include <expected>
#include <functional>
#include <vector>

namespace outside::excel {
class Workbook;
class Worksheet;
}

namespace memo {

// The labels as the dialog shows them: the interface-language files may have replaced them.
struct MemoLabels {
    QString caption = QStringLiteral("运行备忘录");
    QString date = QStringLiteral("登记日期:");
    QString time = QStringLiteral("时间:");
    QString clerk = QStringLiteral("记 录 员:");
};

// The printed lines of one entry, in order: caption and the moment of printing, the entry's date
// and time, its clerk, a rule, and one line per line of its text.
QStringList memoPrintLines(const MemoLabels &labels, const MemoEntry &entry, const QDateTime &printedAt);

// "report" is saved as report.xls, "report.xls" as report.xls.xls: the extension is always added.
QString memoExportFileName(const QString &chosen);

// The column titles of table BWL, in table order.
QStringList memoColumnTitles();

// A text as a workbook cell holds it: one longer than a cell takes is cut and ends with
// kMemoCutMark, so that one long entry cannot break the export of the whole journal.
inline const QString kMemoCutMark = QStringLiteral("…[cut]");
QString memoCellText(const QString &text);

// The title in cell (1, 2) at 14 points, the column titles in row 3 and the entries from row 4,
// all at 10 points. Values go in as they stand, never as formulas; after each row progress gets
// the rows written.
void writeMemoSheet(outside::excel::Worksheet &sheet, const std::vector<MemoEntry> &entries, const QString &title,
                    const std::function<void(int rows)> &progress = {});

// The journal into the workbook's first sheet, saved as fileName only when it is whole. It works
// on its own copy of the entries: progress lets the dialog's messages run, and an entry added or
// deleted meanwhile must neither free nor change the rows being written. A failure of its own is
// said in the language given; the workbook's and the file's come as they word them.
std::expected<void, QString> exportMemoWorkbook(outside::excel::Workbook &workbook, std::vector<MemoEntry> entries,
                                                const QString &fileName, const QString &title,
                                                platform::Language language,
                                                const std::function<void(int rows)> &progress = {});

} // namespace memo
