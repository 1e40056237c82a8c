// The records of a list job: the job copy of the record file, its tag check, and the texts each
// record gives in the list's columns. The list print and the Excel export read through here.
#pragma once

#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_format.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace folivo {

// N0 .. N12: the date and time, then the values of a buffer record or the number and text of an
// alarm record. Cells a record has no value for stay empty.
inline constexpr int kListCells = 13;
using ListRow = std::array<QString, kListCells>;

// The record file's layout by the request's record kind: 0 a record buffer, anything else alarms.
records::RecordKind listRecordKind(uint8_t requestKind);

// Held as their bytes, a few dozen per record, and formatted page by page: a list of a million
// records stays a few tens of megabytes.
class RecordList {
public:
    RecordList() = default;
    RecordList(records::RecordKind kind, std::vector<uint8_t> bytes);

    records::RecordKind kind() const { return kind_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    ListRow row(size_t index) const;
    // The record's bytes as the file holds them; empty past the end.
    std::span<const uint8_t> recordBytes(size_t index) const;
    // The cells a row of this kind fills: 11 for a buffer record, 3 for an alarm record.
    int filledCells() const;

private:
    records::RecordKind kind_ = records::RecordKind::Buffer;
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

ListRow bufferRow(const records::BufferRecord &record);
ListRow alarmRow(const records::AlarmRecord &record);

// "Buffer3.db" gives "Buffer3.Temp" beside it.
QString jobCopyPath(const QString &recordFile);

enum class ListReadOutcome {
    NoRecordFile,    // no record file, or its copy could not be made: nothing was read
    NotRecordFile,   // the copy failed the tag check: no records
    Read,
};

// Told the record count before the first record and each record's number (1-based) after it is
// read: the caption suffix and the progress bar.
struct ListProgress {
    std::function<void(uint64_t count)> started;
    std::function<void(uint64_t done)> advanced;
};

struct ListRead {
    ListReadOutcome outcome = ListReadOutcome::NoRecordFile;
    RecordList records;
    std::optional<QString> error;   // a read that stopped early; the records before it are kept
};

// The job copy of a record file: made by copying the record file beside itself (an existing copy
// is not overwritten), deleted when this goes, whatever happened on the way.
class JobCopy {
public:
    // Empty when there is no record file or the copy could not be made.
    static std::optional<JobCopy> make(const QString &recordFile);
    ~JobCopy();
    JobCopy(JobCopy &&other) noexcept;
    JobCopy &operator=(JobCopy &&) = delete;
    JobCopy(const JobCopy &) = delete;
    const QString &path() const { return path_; }

private:
    explicit JobCopy(QString path) : path_(std::move(path)) {}
    QString path_;
};

// The records of a record file's bytes; readJobCopy reads the job copy's through here.
ListRead readRecordSource(std::unique_ptr<records::RecordSource> source, records::RecordKind kind,
                          const ListProgress &progress = {});

ListRead readJobCopy(const JobCopy &copy, uint8_t requestKind, const ListProgress &progress = {});

// Makes the job copy, reads it and deletes it.
ListRead readRecordList(const QString &recordFile, uint8_t requestKind, const ListProgress &progress = {});

// " - [n]", appended to the main form's caption.
QString recordCountSuffix(uint64_t count);

} // namespace folivo
