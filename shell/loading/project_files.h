// Everything a load reads from the unpacked project folder, read before any of it is applied:
// a project that fails to read changes nothing of the one in memory.
#pragma once

#include "shell/loading/macro_slots.h"
#include "shell/loading/project_image.h"
#include "shell/project/project_header.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

namespace project {

// A text list beyond this size is refused and left empty.
inline constexpr qint64 kTextListLimit = 16 * 1024 * 1024;
// Elements name lines of Language3.bin and Language4.bin by a 16-bit number; an alarm has one line
// per project language, at most four.
inline constexpr qsizetype kLanguageListLines = 65535;
inline constexpr qsizetype kAlarmListLines = 4 * 65536;

struct ProjectFiles {
    std::vector<uint8_t> image;        // GUI.bin, marker restored, then the built-in screens
    ProjectHeader header;
    QStringList Language3;
    QStringList Language4;
    QStringList AlarmString;
    int AlarmTextCount = 0;
    MacroSlotFiles macros;
    // Optional members that were present but refused, one line each, for the recent events.
    QStringList notes;
};

// GUI.bin is required: missing, unreadable, too short, too large or with a header field that
// indexes past its table, the load fails with the reason. Missing optional members are skipped.
// Reasons and notes are in the language given.
std::expected<ProjectFiles, LoadError> ReadProjectFiles(const QString &folder, platform::Language language);

} // namespace project
