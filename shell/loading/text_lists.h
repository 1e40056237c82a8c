// The text lists of a project: Language3.bin, Language4.bin and Alarm.bin, one text per line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace project {

// A text list file as its lines. A byte-order mark picks UTF-16 or UTF-8; without one the file is
// UTF-8 when it is valid UTF-8, else the project code page. Lines end at CR LF, LF or CR; a line
// end after the last line starts no further line, so an empty file has no lines.
QStringList ReadTextList(const QByteArray &file);

// The number of alarms: every alarm has one line per project language (2 + extra languages).
// A last alarm with fewer lines still counts; an empty list has no alarm.
int AlarmTextCount(qsizetype lineCount, int extraLanguageCount);

} // namespace project
