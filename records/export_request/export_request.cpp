/*
 * Builds export requests as text, field by field, through addLine, which keeps one field on one
 * line. tableDescriptionText writes the table part and listRequestText puts the job line and title
 * in front of it; recordBufferRequestText fills a table of its own and goes the same way. The
 * parser finds fields by line number alone, so a line added or moved here must move in readColumns
 * or readListJob too.
 */
#include "records/export_request/export_request.h"

namespace records {

namespace {

// A line break inside a field would shift every later line, so that a title could name another
// record file; one field stays one line.
QString oneLine(QString text)
{
    // Each break character becomes one space, so CR LF turns into two and the length stays the
    // same.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void addLine(QString &out, const QString &line)
{
    out += oneLine(line);
    out += kLineEnd;
}

QString kindLine(TableData data)
{
    return data == TableData::RecordBuffer ? QStringLiteral("0") : QStringLiteral("2");
}

} // namespace

QString tableDescriptionText(const TableDescription &table)
{
    QString out;
    addLine(out, QString::number(table.columnCount));
    if (table.data == TableData::None)
        return out;
    addLine(out, table.recordFile);
    addLine(out, kindLine(table.data));
    if (table.data == TableData::RecordBuffer) {
        addLine(out, QString::number(table.bufferNumber));
        for (const auto &column : table.columns) {
            addLine(out, column.color);
            addLine(out, column.width);
            addLine(out, column.caption);
        }
        return out;
    }
    for (const auto &column : table.columns) {
        addLine(out, column.color);
        addLine(out, column.width);
    }
    for (const auto &column : table.columns)
        addLine(out, column.caption);
    return out;
}

QString exportRequestFirstLine(ExportJob job, CaptionLanguage language)
{
    return QStringLiteral("OPExport#") + QChar(static_cast<char16_t>(job)) + QChar(static_cast<char16_t>(language));
}

QString listRequestText(ExportJob job, CaptionLanguage language, const QString &title,
                        const QString &tableDescription)
{
    QString out;
    addLine(out, exportRequestFirstLine(job, language));
    addLine(out, title);
    // The description carries its own line ends; addLine would flatten it into one line.
    return out + tableDescription;
}

QString screenPrintRequestText(CaptionLanguage language, const QString &title, int width, int height)
{
    QString out;
    addLine(out, exportRequestFirstLine(ExportJob::ScreenPrint, language));
    addLine(out, title.left(20));
    addLine(out, QString::number(width));
    return out + QString::number(height);
}

QString recordBufferRequestText(ExportJob job, CaptionLanguage language, const QString &bufferChoiceText,
                                int buffer, const QString &recordFile, const std::array<QString, 12> &captions)
{
    const QString title = language == CaptionLanguage::Chinese
                              ? QStringLiteral("记录缓冲区[") + bufferChoiceText + QLatin1Char(']')
                              : QStringLiteral("AnnalBuffer[") + QString::number(buffer) + QLatin1Char(']');
    TableDescription table{11, TableData::RecordBuffer, recordFile, 0, {}};
    // Captions 0 and 1 share the first column, so 12 captions fill the 11 columns announced above.
    table.columns.push_back({QStringLiteral("000000"), QStringLiteral("B0"), captions[0] + QLatin1Char('/') + captions[1]});
    for (size_t i = 2; i < captions.size(); ++i)
        table.columns.push_back({QStringLiteral("000000"), QStringLiteral("36"), captions[i]});
    return listRequestText(job, language, title, tableDescriptionText(table));
}

} // namespace records
