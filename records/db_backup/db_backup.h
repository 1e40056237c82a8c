// Database backup and restore of the record file behind a screen table. A restore replaces the
// file only with a whole copy of a record file of the same kind, and only inside the data folder;
// a backup replaces its target only when the copy is whole. Pure C++: no Qt.
#pragma once

#include "records/record_file/record_format.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The text after "FileName:" up to the next ";"; nullopt without the marker or the ";".
std::optional<std::string> pathAfterFileNameMarker(std::string_view text);

// The database a table description names: the "FileName:" marker when the text holds one, else
// the record file of a record or alarm table's description (its second line, with kind line "0"
// or "2" after it). nullopt for a recipe table and any other text.
std::optional<std::string> databasePathOfDescription(std::string_view text);

// Alarm.db holds alarm records; every other record file buffer records.
RecordKind recordKindOfFile(const std::filesystem::path &path);

struct BackupError {
    enum class Code {
        NoDatabase,      // no path known, or the database file is not there
        OutsideFolder,   // the database is not a file of the data folder
        NotRecordFile,   // the chosen file is no record file of the database's kind
        Unreadable,
        Unwritable,
    };
    Code code = Code::Unreadable;
    std::string text;          // English
    std::string chineseText;   // the same in Chinese, for the Chinese interface; a system text in it stays as the system says it
};

// Bytes copied so far and the whole size; called after every piece.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Checks that the file is a regular file holding the header and records of that kind: the tag,
// Alarm.db's zero header tail, and record time stamps that are dates and times. A last record cut
// by a crash is not counted, as every reader of record files leaves it; the whole records counted.
std::expected<uint64_t, BackupError> checkRecordFile(const std::filesystem::path &path, RecordKind kind);

// The note in the data folder of the copy in progress.
inline constexpr const char *kCopyNoteName = ".backup-copy";

// Removes the copies that a backup or restore cut short by a kill left behind: those its note
// names, wherever they lie, those beside the record files of the data folder, and the record
// writer's side files there. Only files named as such a copy is named are removed. The paths
// removed. At start, before any record is appended.
std::vector<std::filesystem::path> removeLeftoverCopies(const std::filesystem::path &dataFolder);

// Copies the whole records of the database, which must be a record file of dataFolder and pass
// the restore's check, to target through a temporary file beside target, renamed over it only
// when every byte is written and flushed: a failed backup leaves an older target as it was.
std::expected<void, BackupError> backupDatabase(const std::filesystem::path &database,
                                                const std::filesystem::path &target,
                                                const std::filesystem::path &dataFolder,
                                                const CopyProgress &progress = {});

// Replaces the database, which must lie in dataFolder, by a copy of the whole records of source
// when source is a record file of the database's kind; the old file stays until the whole copy is
// in place, and the record writer puts it there. The record count of the restored file.
std::expected<uint64_t, BackupError> restoreDatabase(const std::filesystem::path &source,
                                                     const std::filesystem::path &database,
                                                     const std::filesystem::path &dataFolder,
                                                     const CopyProgress &progress = {});

} // namespace records
