// The text lists of a project: Language3.bin, Language4.bin and Alarm.bin, one text per line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>

namespace project {

// A text list file as its lines. A byte-order mark picks UTF-16 or UTF-8; without one the file is
// UTF-8 when it is valid UTF-8, else the project code page. Lines end at CR LF, LF or CR; a line
// end after the last line starts no further line, so an empty file has no lines.
// At most maxLines lines are kept: an empty line costs far more memory than its line end, so a
// file of line ends alone would cost gigabytes. cut, when given, tells whether lines were left.
QStringList ReadTextList(const QByteArray &file, qsizetype maxLines = std::numeric_limits<qsizetype>::max(),
                         bool *cut = nullptr);

// The number of alarms: every alarm has one line per project language (2 + extra languages).
// A last alarm with fewer lines still counts; an empty list has no alarm.
int AlarmTextCount(qsizetype lineCount, int extraLanguageCount);

} // namespace project
