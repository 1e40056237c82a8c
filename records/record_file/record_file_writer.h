// Appending to a record file: opened and closed for every record, so that Folivo and Dabrin can
// copy the file at any moment.
#pragma once

#include "records/record_file/record_file_error.h"
#include "records/record_file/record_format.h"

#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace records {

// The most records a file keeps; 0 keeps any number.
struct Capacity {
    uint32_t records = 0;
    enum class WhenFull { DropOldest, Refuse } whenFull = WhenFull::DropOldest;
    // How many of the oldest a full file drops at once; 0 takes rollOverStep(records).
    uint32_t dropAtOnce = 0;
};

// How many of the oldest records a full file drops at once: a twentieth of its capacity, at least
// one. Dropping means rewriting the file behind its header, so a 100,000-record buffer rewrites
// its 3.2 MB once per 5000 appends instead of on every append, and keeps 95,000 to 100,000
// records; Folivo and Dabrin still read one header and whole records in time order. A big file
// is copied on a worker thread while appends go on into the old one, which the new file then
// replaces in one rename at the next append; a small one is rewritten at once.
uint64_t rollOverStep(uint32_t capacity);

struct AppendResult {
    // Data records in the file afterwards; while a big file drops its oldest on the worker thread,
    // the count of the old file, which a burst of appends may take past the capacity.
    uint64_t count = 0;
    bool appended = false;  // false: a full file that refuses further records
    bool dropPending = false;  // its oldest records are being dropped on the worker thread
};

// Creates the file holding its header alone when it is missing, or shorter than its header (no
// record of it is whole), and the data folder it lies in; the number of records it holds.
std::expected<uint64_t, RecordFileError> ensureRecordFile(const std::filesystem::path &path, RecordKind kind);

// The sequence of the new record is the count before it.
std::expected<AppendResult, RecordFileError> appendBufferRecord(const std::filesystem::path &path,
                                                                const RecordTime &time,
                                                                const std::array<uint16_t, kBufferValues> &values,
                                                                Capacity capacity = {});
std::expected<AppendResult, RecordFileError> appendAlarmRecord(const std::filesystem::path &path,
                                                               const RecordTime &time, uint8_t number,
                                                               std::u16string_view text, Capacity capacity = {});

// Keeps the newest records of a file that holds more than keep, behind its header; the count
// afterwards. A file of keep records or fewer is left as it is.
std::expected<uint64_t, RecordFileError> keepNewestRecords(const std::filesystem::path &path, RecordKind kind,
                                                           uint64_t keep);

// False when there was no file or it could not be removed. A drop of its oldest records still
// running does not bring it back.
bool removeRecordFile(const std::filesystem::path &path);

// Puts another whole file in place of a record file (a restore). place renames it into place and
// says whether it did; it runs with the writer's lock held, so that no append goes on meanwhile,
// and afterwards a drop of the file's oldest records still pending is cancelled: its copy of the
// old records would otherwise replace the new file at the next append.
bool replaceRecordFile(const std::filesystem::path &path, const std::function<bool()> &place);

// Whether the file's oldest records are being dropped on the worker thread: until the copy takes
// the file's place, appends go on into the old file.
bool rollOverPending(const std::filesystem::path &path);

// Removes the writer's side files ("Buffer1.db.writing") that a kill left in the folder, links
// among them (never their targets); the paths removed. Only at start, before any append.
std::vector<std::filesystem::path> removeLeftoverSideFiles(const std::filesystem::path &folder);

// Renames the copy of a full file's kept records into place once the worker has made it, which
// the next append would do otherwise; true when no drop of the file is pending any longer. Never
// waits for the copy.
bool completeRollOver(const std::filesystem::path &path);

// Waits for the worker's copies of full files and renames them into place, which otherwise
// the next append to each file does, and for the files they replaced to be closed.
void finishRollOvers();

} // namespace records
