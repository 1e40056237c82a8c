// Reading a record file over untrusted bytes: whole records only, never past the end.
#pragma once

#include "records/record_file/record_file_error.h"
#include "records/record_file/record_format.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace records {

// Where the bytes come from: a file, or memory (tests and the fuzzer).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual uint64_t size() const = 0;
    // Up to into.size() bytes at offset; the number read, fewer at the end of the bytes.
    virtual size_t read(uint64_t offset, std::span<uint8_t> into) = 0;
};

// Views the bytes, which must outlive the source.
std::unique_ptr<RecordSource> memorySource(std::span<const uint8_t> bytes);
// Keeps the bytes: a temporary buffer never leaves the source viewing freed memory.
std::unique_ptr<RecordSource> memorySource(std::vector<uint8_t> &&bytes);
std::expected<std::unique_ptr<RecordSource>, RecordFileError> fileSource(const std::filesystem::path &path);

// Folivo and Dabrin recognise a record file by its tag; Orvex reads only files it wrote.
enum class TagCheck { Required, Skipped };

class RecordFileReader {
public:
    static std::expected<RecordFileReader, RecordFileError> open(std::unique_ptr<RecordSource> source,
                                                                 size_t recordSize, TagCheck check);
    static std::expected<RecordFileReader, RecordFileError> open(const std::filesystem::path &path,
                                                                 RecordKind kind, TagCheck check);

    // Whole data records after the header; the bytes of a partial record at the end are not counted.
    uint64_t count() const { return count_; }
    size_t recordSize() const { return recordSize_; }
    bool hasPartialTail() const { return size_ % recordSize_ != 0; }

    // Record index (0 = oldest), exactly one record's bytes.
    std::expected<std::vector<uint8_t>, RecordFileError> record(uint64_t index);
    std::expected<BufferRecord, RecordFileError> bufferRecord(uint64_t index);
    std::expected<AlarmRecord, RecordFileError> alarmRecord(uint64_t index);

    // Orvex's display readers: an index past the end reads the last whole record, so a file that
    // holds only its header reads the header as a record.
    std::expected<std::vector<uint8_t>, RecordFileError> recordOrLast(uint64_t index);

    // Hands every whole record from index first on, oldest first, to visit, reading in large
    // pieces; visit returns false to stop. The records read stay handed over when the file turns
    // out shorter than counted.
    struct Walk {
        uint64_t visited = 0;
        std::optional<RecordFileError> error;
    };
    Walk forEach(const std::function<bool(uint64_t index, std::span<const uint8_t> record)> &visit,
                 uint64_t first = 0);

private:
    RecordFileReader(std::unique_ptr<RecordSource> source, size_t recordSize);
    std::expected<std::vector<uint8_t>, RecordFileError> readSlot(uint64_t slot);

    std::unique_ptr<RecordSource> source_;
    size_t recordSize_ = 0;
    uint64_t size_ = 0;
    uint64_t count_ = 0;
};

} // namespace records
