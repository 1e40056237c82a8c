// Reading an export request, as Folivo does at start. The request comes from the clipboard, which
// any program can write: the record file it names must pass a path check before anything opens it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

namespace records {

inline constexpr int kMaxExportColumns = 15;

struct ParsedColumn {
    int32_t color = 0;   // platform colour value 0x00BBGGRR
    int32_t width = 0;   // units of 0.254 mm
    QString caption;
};

struct ParsedExportRequest {
    QStringList lines;        // the whole request, line by line
    QString jobMode;          // characters 10 and 11 of line 1: job letter, language letter
    QString title;
    int32_t columnCount = 0;
    QString recordFilePath;   // empty when the request names none or one the path check refused
    bool recordFileRefused = false;
    uint8_t recordKind = 0;   // 0 record buffer, anything else the alarm history
    std::vector<ParsedColumn> columns;   // at most kMaxExportColumns; further ones are ignored

    QChar jobLetter() const { return jobMode.size() > 0 ? jobMode[0] : QChar(); }
    QChar languageLetter() const { return jobMode.size() > 1 ? jobMode[1] : QChar(); }
    bool isListJob() const { return jobLetter() == u'E' || jobLetter() == u'P'; }
    // Line n (1-based), empty past the end: the screen print's width and height are lines 3 and 4.
    QString line(int n) const { return n >= 1 && n <= lines.size() ? lines[n - 1] : QString(); }
};

enum class ExportRequestError { NotUtf8, NoRequest };

// True when the record file may be opened, copied beside itself and the copy deleted.
using RecordPathCheck = std::function<bool(const QString &path)>;

// Inside the machine root, also after links are resolved, and named "*.db" as every record file
// is: a job copy of any other name could be the record file itself, or someone else's file.
bool recordPathInsideMachineRoot(const QString &path);

std::expected<ParsedExportRequest, ExportRequestError> parseExportRequest(
    const QString &text, const RecordPathCheck &check = recordPathInsideMachineRoot);
// The clipboard's bytes: text that is not valid UTF-8 is no request.
std::expected<ParsedExportRequest, ExportRequestError> parseExportRequest(
    const QByteArray &utf8, const RecordPathCheck &check = recordPathInsideMachineRoot);

// Delphi's StrToIntDef, as every numeric line of a request is read: a decimal number with optional
// blanks around it, else the default.
int32_t decimalOr(const QString &line, int32_t fallback);

// Lines split at CR LF, LF or CR; a line end after the last line adds no empty line.
QStringList requestLines(const QString &text);

} // namespace records
