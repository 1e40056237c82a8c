/*
 * Turns the text of an export request back into fields. The text is split into lines and accepted
 * by the prefix of the first; a list job goes on to readListJob, where the caller's check decides
 * on the record file path before readColumns collects the columns. Fields are found by line
 * number, counted from 1, so a missing or extra line shifts all that follow.
 */
#include "records/export_request/export_request_parse.h"

#include "platform/machine_root.h"
#include "shell/helpers/helpers.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace records {

namespace {

int32_t hexField(const QString &line, int count)
{
    return shell::HexFieldToInt(line.toStdString(), 1, count);
}

void readColumns(ParsedExportRequest &request)
{
    // A zero or negative count leaves n below 1, and no column is read.
    const int n = std::min(request.columnCount, kMaxExportColumns);
    const auto has = [&](int lineNumber) { return lineNumber <= request.lines.size(); };
    if (request.recordKind == 0) {
        for (int i = 1; i <= n && has(3 * i + 6); ++i)
            request.columns.push_back({hexField(request.line(3 * i + 4), 6), hexField(request.line(3 * i + 5), 4),
                                       request.line(3 * i + 6)});
        return;
    }
    if (request.recordKind != 2)
        return;
    for (int i = 1; i <= n && has(2 * i + 5); ++i)
        request.columns.push_back({hexField(request.line(2 * i + 4), 6), hexField(request.line(2 * i + 5), 4), {}});
    // The captions' lines follow the pairs of all ColumnCount columns; a count near the largest
    // int would overflow in int, so the line number is reckoned in 64 bits.
    for (int i = 1; i <= static_cast<int>(request.columns.size()); ++i) {
        const int64_t captionLine = 2 * static_cast<int64_t>(request.columnCount) + 5 + i;
        if (captionLine > request.lines.size())
            break;
        request.columns[static_cast<size_t>(i - 1)].caption = request.line(static_cast<int>(captionLine));
    }
}

void readListJob(ParsedExportRequest &request, const RecordPathCheck &check)
{
    request.columnCount = decimalOr(request.line(3), 1);
    // A refused path does not fail the parse: recordFilePath stays unset and the flag is raised.
    // An empty path is neither taken nor refused.
    const QString path = request.line(4);
    if (!path.isEmpty() && check(path))
        request.recordFilePath = path;
    else
        request.recordFileRefused = !path.isEmpty();
    request.recordKind = static_cast<uint8_t>(decimalOr(request.line(5), 0));
    readColumns(request);
}

} // namespace

QStringList requestLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one line end; without this skip the LF would add an empty line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool recordPathInsideMachineRoot(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || info.suffix().compare(QStringLiteral("db"), Qt::CaseInsensitive) != 0)
        return false;
    // Tested as written first, then with links resolved, so that a link inside the root pointing
    // outside it is refused.
    if (!platform::isInsideMachineRoot(path))
        return false;
    const QString real = info.canonicalFilePath();   // empty for a missing file: nothing to follow
    return real.isEmpty() || platform::isInsideMachineRoot(real);
}

std::expected<ParsedExportRequest, ExportRequestError> parseExportRequest(const QString &text,
                                                                          const RecordPathCheck &check)
{
    ParsedExportRequest request;
    request.lines = requestLines(text);
    if (request.lines.isEmpty() || !request.lines[0].startsWith(QStringLiteral("OPExport#")))
        return std::unexpected(ExportRequestError::NoRequest);
    // The prefix is 9 characters long, so "OPExport#E1" gives "E1".
    request.jobMode = request.lines[0].mid(9, 2);
    request.title = request.line(2);
    if (request.jobMode.isEmpty())
        return request;
    if (request.isListJob())
        readListJob(request, check);
    return request;
}

std::expected<ParsedExportRequest, ExportRequestError> parseExportRequest(const QByteArray &utf8,
                                                                          const RecordPathCheck &check)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return std::unexpected(ExportRequestError::NotUtf8);
    return parseExportRequest(text, check);
}

// Empty, non-numeric or out-of-range text gives the fallback; a negative number passes through.
int32_t decimalOr(const QString &line, int32_t fallback)
{
    bool ok = false;
    const int32_t value = line.toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace records
