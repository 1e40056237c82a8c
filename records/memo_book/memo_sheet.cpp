/*
 * Turns memo entries into printable lines and into a saved workbook. exportMemoWorkbook() drives
 * the export: writeMemoSheet() fills the first sheet, passing each entry field through
 * memoCellText(), the sheet is then rendered to bytes in memory, and only then is the target file
 * opened. A stage that fails returns its error and the later ones do not run. memoPrintLines() is
 * independent of the export and touches no workbook.
 */
#include "records/memo_book/memo_sheet.h"

#include "outside/excel/excel.h"

#include <QSaveFile>

namespace memo {

QStringList memoPrintLines(const MemoLabels &labels, const MemoEntry &entry, const QDateTime &printedAt)
{
    QStringList lines;
    lines << labels.caption + QStringLiteral("   ") + memoDateText(printedAt.date()) + QStringLiteral("  ") +
                 memoTimeText(printedAt.time());
    lines << QString();
    lines << labels.date + QLatin1Char(' ') + entry.date + QStringLiteral("  ") + labels.time + QLatin1Char(' ') +
                 entry.time;
    lines << QString();
    lines << labels.clerk + QLatin1Char(' ') + entry.clerk;
    lines << QString();
    lines << QString(86, QLatin1Char('_'));
    lines << QString();
    QString text = entry.text;
    // The pair goes first: replacing a lone \r earlier would make two breaks of \r\n and print a
    // blank line between. "a\r\nb\rc" gives three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty parts are kept, so blank lines survive and an empty text still adds one empty line.
    lines << text.split(QLatin1Char('\n'));
    return lines;
}

QString memoExportFileName(const QString &chosen)
{
    return chosen + QStringLiteral(".xls");
}

// The order must match the values array in writeMemoSheet(), which pairs titles and fields by
// column alone.
QStringList memoColumnTitles()
{
    return {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("记录员"), QStringLiteral("内容")};
}

QString memoCellText(const QString &text)
{
    if (text.size() <= outside::excel::kMostCellCharacters)
        return text;
    // Room for the mark is taken from the limit, so a cut text with its mark never exceeds it.
    // Sizes count UTF-16 units: a limit of 100 would keep 94 units plus the mark's 6, or 93 when
    // the cut would split a surrogate pair.
    qsizetype keep = outside::excel::kMostCellCharacters - kMemoCutMark.size();
    // Never half of a character outside the basic plane.
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + kMemoCutMark;
}

void writeMemoSheet(outside::excel::Worksheet &sheet, const std::vector<MemoEntry> &entries, const QString &title,
                    const std::function<void(int rows)> &progress)
{
    constexpr int kHeaderRow = 3;
    const QStringList titles = memoColumnTitles();
    for (int i = 0; i < titles.size(); ++i) {
        sheet.setValue(kHeaderRow, i + 1, titles[i]);
        sheet.setCellFontSize(kHeaderRow, i + 1, 10);
    }
    int row = kHeaderRow + 1;
    int written = 0;
    for (const MemoEntry &entry : entries) {
        const QString values[] = {memoCellText(entry.date), memoCellText(entry.time), memoCellText(entry.clerk),
                                  memoCellText(entry.text)};
        for (int i = 0; i < 4; ++i) {
            sheet.setValue(row, i + 1, values[i]);
            sheet.setCellFontSize(row, i + 1, 10);
        }
        ++row;
        // Calling an empty std::function throws, hence the test. The first row reports 1.
        if (progress)
            progress(++written);
    }
    sheet.setValue(1, 2, title);
    sheet.setCellFontSize(1, 2, 14);
}

std::expected<void, QString> exportMemoWorkbook(outside::excel::Workbook &workbook, std::vector<MemoEntry> entries,
                                                const QString &fileName, const QString &title,
                                                platform::Language language,
                                                const std::function<void(int rows)> &progress)
{
    // Only AutomationError becomes a returned text; other exceptions go on to the caller. Rows set
    // before the failure stay in the workbook object, but no file has been touched.
    try {
        writeMemoSheet(workbook.worksheets(1), entries, title, progress);
    } catch (const outside::excel::AutomationError &error) {
        return std::unexpected(QString::fromUtf8(error.what()));
    }
    const auto bytes = outside::excel::xlsxBytes(workbook.sheet());
    if (!bytes)
        return std::unexpected(platform::zhEn(language, "无法生成工作簿", "the workbook could not be made"));
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed open
    // or a short write leaves an existing file of that name as it was. The || chain keeps commit()
    // from running after either.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(bytes->data()), static_cast<qint64>(bytes->size())) !=
            static_cast<qint64>(bytes->size()) ||
        !file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace memo
