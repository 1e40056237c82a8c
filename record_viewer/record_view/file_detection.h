// What a chosen file is: told by its first 32 bytes and by its name.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace dabrin {

enum class FileKind { RecordFile, Sqlite, Invalid };
enum class ContentKind { Buffer, Alarm };

// The record-file tag in bytes 12..31 wins over an "SQLite" start; fewer than 32 bytes hold no tag.
FileKind detectFileKind(std::span<const uint8_t> head);
// Reads at most the first 32 bytes of the file; a file that cannot be read is Invalid.
FileKind detectFileKind(const QString &path);

// Exactly "Alarm.db" (case counts) after the last folder separator is the alarm history.
ContentKind contentKindForPath(const QString &path);

} // namespace dabrin
