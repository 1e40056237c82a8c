/*
 * Gives bounded access to a file made of equal slots, the first of which is the header. A
 * RecordSource supplies the bytes from memory or a stream; open takes it over, and the reader
 * fixes size and record count at that moment. Single reads go through readSlot, and the typed
 * readers decode what record returns, while forEach reads many records at a time. A source that
 * then yields less than was counted ends in a Truncated error.
 */
#include "records/record_file/record_file_reader.h"

#include <algorithm>
#include <fstream>

namespace records {

namespace {

class MemorySource final : public RecordSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t read(uint64_t offset, std::span<uint8_t> into) override
    {
        // Tested first, since the subtraction below would wrap for an offset past the end. Of 10
        // bytes, a read of 4 at offset 8 gives 2.
        if (offset >= bytes_.size())
            return 0;
        const size_t n = std::min<uint64_t>(into.size(), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
        return n;
    }

private:
    std::span<const uint8_t> bytes_;
};

class OwnedMemorySource final : public RecordSource {
public:
    // view_ looks into bytes_, so bytes_ must stay declared before it: members are initialised in
    // the order of their declaration.
    explicit OwnedMemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), view_(bytes_) {}
    uint64_t size() const override { return view_.size(); }
    size_t read(uint64_t offset, std::span<uint8_t> into) override { return view_.read(offset, into); }

private:
    std::vector<uint8_t> bytes_;
    MemorySource view_;
};

class FileSource final : public RecordSource {
public:
    FileSource(std::ifstream file, uint64_t size) : file_(std::move(file)), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read(uint64_t offset, std::span<uint8_t> into) override
    {
        // A read that met the end of the file leaves the stream failed, and seekg would then fail
        // too; clearing lets a short read be followed by another.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        if (!file_)
            return 0;
        file_.read(reinterpret_cast<char *>(into.data()), static_cast<std::streamsize>(into.size()));
        return static_cast<size_t>(file_.gcount());
    }

private:
    std::ifstream file_;
    uint64_t size_;
};

// Takes the Chinese text first, while the struct holds the English first; the swap happens here.
RecordFileError error(RecordFileError::Code code, uint64_t offset, std::string chinese, std::string english)
{
    return RecordFileError{code, offset, std::move(english), std::move(chinese)};
}

// The target size of one read in forEach.
constexpr size_t kPieceBytes = 64 * 1024;

} // namespace

std::unique_ptr<RecordSource> memorySource(std::span<const uint8_t> bytes)
{
    return std::make_unique<MemorySource>(bytes);
}

std::unique_ptr<RecordSource> memorySource(std::vector<uint8_t> &&bytes)
{
    return std::make_unique<OwnedMemorySource>(std::move(bytes));
}

std::expected<std::unique_ptr<RecordSource>, RecordFileError> fileSource(const std::filesystem::path &path)
{
    std::error_code ec;
    // The error_code form does not throw. A folder or a FIFO counts as Missing too, as does a path
    // that cannot be looked up.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::unexpected(error(RecordFileError::Code::Missing, 0, "没有记录文件 " + path.string(), "no record file " + path.string()));
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(error(RecordFileError::Code::Unreadable, 0, "无法打开 " + path.string(), "cannot open " + path.string()));
    file.seekg(0, std::ios::end);
    // The size is taken once, so records appended later are not seen through this source. tellg
    // gives -1 on failure, which must be caught before the cast to unsigned.
    const auto end = file.tellg();
    if (end < 0)
        return std::unexpected(error(RecordFileError::Code::Unreadable, 0, "无法取得大小 " + path.string(), "cannot size " + path.string()));
    return std::make_unique<FileSource>(std::move(file), static_cast<uint64_t>(end));
}

// The member order matters: source_ takes the pointer first, and size_ asks the member, as the
// parameter is empty by then. count_ in turn needs size_.
RecordFileReader::RecordFileReader(std::unique_ptr<RecordSource> source, size_t recordSize)
    : source_(std::move(source)), recordSize_(recordSize), size_(source_->size()),
      count_(recordCountForSize(size_, recordSize))
{
}

std::expected<RecordFileReader, RecordFileError> RecordFileReader::open(std::unique_ptr<RecordSource> source,
                                                                        size_t recordSize, TagCheck check)
{
    // Refused before a reader exists, because the reader divides by the record size.
    if (recordSize == 0)
        return std::unexpected(error(RecordFileError::Code::ZeroRecordSize, 0, "记录大小为 0", "record size 0"));
    RecordFileReader reader(std::move(source), recordSize);
    // Without the check even a file shorter than its header opens; record then finds nothing, and
    // recordOrLast tests the length itself.
    if (check == TagCheck::Skipped)
        return reader;
    std::array<uint8_t, kBufferRecordSize> head{};
    // The tag is looked for in the first kBufferRecordSize bytes whatever the record kind, and the
    // file must also hold one whole slot of its own record size.
    if (reader.source_->read(0, head) < head.size() || reader.size_ < recordSize)
        return std::unexpected(error(RecordFileError::Code::NoHeader, reader.size_, "比文件头还短", "shorter than its header"));
    if (!hasRecordFileTag(head))
        return std::unexpected(error(RecordFileError::Code::NotRecordFile, 12, "第 12..31 字节不是标记", "bytes 12..31 are not the tag"));
    return reader;
}

std::expected<RecordFileReader, RecordFileError> RecordFileReader::open(const std::filesystem::path &path,
                                                                        RecordKind kind, TagCheck check)
{
    auto source = fileSource(path);
    if (!source)
        return std::unexpected(source.error());
    return open(std::move(*source), records::recordSize(kind), check);
}

// Reads one slot whole or fails. The callers keep the slot within the count, so a short read means
// that the source gave less than its size promised; the error's offset is where the bytes stopped.
std::expected<std::vector<uint8_t>, RecordFileError> RecordFileReader::readSlot(uint64_t slot)
{
    const uint64_t offset = slot * recordSize_;
    std::vector<uint8_t> bytes(recordSize_);
    const size_t got = source_->read(offset, bytes);
    if (got < recordSize_)
        return std::unexpected(error(RecordFileError::Code::Truncated, offset + got,
                                     "文件在位于 " + std::to_string(offset) + " 的记录中结束",
                                     "the file ends inside the record at " + std::to_string(offset)));
    return bytes;
}

std::expected<std::vector<uint8_t>, RecordFileError> RecordFileReader::record(uint64_t index)
{
    if (index >= count_)
        return std::unexpected(error(RecordFileError::Code::PastEnd, size_,
                                     "第 " + std::to_string(index) + " 条记录, 共 " + std::to_string(count_) + " 条",
                                     "record " + std::to_string(index) + " of " + std::to_string(count_)));
    // Slot 0 is the header, so data record 0 lies in slot 1.
    return readSlot(index + 1);
}

// For a reader opened with the buffer record's size, since the decoder gets exactly one slot of
// recordSize_ bytes.
std::expected<BufferRecord, RecordFileError> RecordFileReader::bufferRecord(uint64_t index)
{
    const auto bytes = record(index);
    if (!bytes)
        return std::unexpected(bytes.error());
    return *decodeBufferRecord(*bytes);
}

std::expected<AlarmRecord, RecordFileError> RecordFileReader::alarmRecord(uint64_t index)
{
    const auto bytes = record(index);
    if (!bytes)
        return std::unexpected(bytes.error());
    return *decodeAlarmRecord(*bytes);
}

// With 5 records, index 9 is held at 4 and reads slot 5. A count of 0 is handled apart, as count_
// - 1 would wrap to a huge number.
std::expected<std::vector<uint8_t>, RecordFileError> RecordFileReader::recordOrLast(uint64_t index)
{
    if (size_ < recordSize_)
        return std::unexpected(error(RecordFileError::Code::NoHeader, size_, "比文件头还短", "shorter than its header"));
    // Slot 0 is the header; the last whole record is slot count.
    return readSlot(count_ == 0 ? 0 : std::min(index, count_ - 1) + 1);
}

// The span given to visit looks into a buffer that the next piece overwrites, so visit must copy
// what it wants to keep. A first at or past the count visits nothing and is no error.
RecordFileReader::Walk RecordFileReader::forEach(
    const std::function<bool(uint64_t index, std::span<const uint8_t> record)> &visit, uint64_t first)
{
    Walk walk;
    uint64_t index = first;
    // Records of 100 bytes go 655 to a piece; one larger than a piece is read singly, as 0 records
    // per piece would never advance.
    const uint64_t perPiece = std::max<uint64_t>(1, kPieceBytes / recordSize_);
    std::vector<uint8_t> piece;
    while (index < count_) {
        const uint64_t n = std::min(perPiece, count_ - index);
        piece.resize(n * recordSize_);
        const uint64_t offset = (index + 1) * recordSize_;
        const size_t got = source_->read(offset, piece);
        // A record cut off by a short read is left out, and the whole ones before it are still
        // handed over.
        const uint64_t whole = got / recordSize_;
        for (uint64_t i = 0; i < whole; ++i, ++index) {
            const std::span<const uint8_t> one(piece.data() + i * recordSize_, recordSize_);
            // A stop asked for by visit is no error, and the record it stopped at is not counted
            // in visited.
            if (!visit(index, one))
                return walk;
            ++walk.visited;
        }
        // index has moved past the records handed over, so the message names the first one that
        // could not be read.
        if (whole < n) {
            walk.error = error(RecordFileError::Code::Truncated, offset + got,
                               "文件结束于第 " + std::to_string(index) + " 条记录, 共 " + std::to_string(count_) + " 条",
                               "the file ended at record " + std::to_string(index) + " of " + std::to_string(count_));
            return walk;
        }
    }
    return walk;
}

} // namespace records
