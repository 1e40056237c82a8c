#include "records/record_file/record_file_writer.h"

#include "records/record_file/unique_fd.h"
#include "shell/helpers/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

namespace records {

namespace {

using Fd = UniqueFd;

std::unexpected<RecordFileError> failure(RecordFileError::Code code, uint64_t offset, const std::string &what)
{
    return std::unexpected(RecordFileError{code, offset, what + ": " + std::strerror(errno)});
}

bool writeAll(int fd, std::span<const uint8_t> bytes, uint64_t offset)
{
    return shell::writeAllAt(fd, bytes, offset) == bytes.size();
}

bool readAll(int fd, std::span<uint8_t> into, uint64_t offset)
{
    while (!into.empty()) {
        const ssize_t n = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into = into.subspan(static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

std::filesystem::path sidePath(const std::filesystem::path &path)
{
    return std::filesystem::path(path.string() + ".writing");
}

// A whole new content replaces the file in one rename: a reader or a copy sees the old file or
// the new one, and a crash on the way leaves the old one.
std::expected<void, RecordFileError> replaceFile(const std::filesystem::path &path,
                                                 const std::function<bool(int fd)> &fill)
{
    const auto side = sidePath(path);
    Fd fd(::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid())
        return failure(RecordFileError::Code::Unwritable, 0, "cannot create " + side.string());
    if (!fill(fd.get()) || ::fsync(fd.get()) != 0 || !fd.close()) {
        auto result = failure(RecordFileError::Code::Unwritable, 0, "cannot write " + side.string());
        ::unlink(side.c_str());
        return result;
    }
    if (::rename(side.c_str(), path.c_str()) != 0) {
        auto result = failure(RecordFileError::Code::Unwritable, 0, "cannot replace " + path.string());
        ::unlink(side.c_str());
        return result;
    }
    return {};
}

std::expected<uint64_t, RecordFileError> fileSize(const std::filesystem::path &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure(RecordFileError::Code::Missing, 0, "no file " + path.string());
    if (!S_ISREG(info.st_mode))
        return std::unexpected(RecordFileError{RecordFileError::Code::Unwritable, 0, path.string() + " is no file"});
    return static_cast<uint64_t>(info.st_size);
}

// Each record's sequence is the count of records before it; a kept record moves up by `drop`
// places, so it takes its new place's number, and the numbers run on without a repeat.
void renumber(std::span<uint8_t> records, size_t size, uint64_t firstIndex)
{
    for (size_t at = 0; at + size <= records.size(); at += size) {
        const auto sequence = static_cast<uint32_t>(firstIndex++);
        for (size_t b = 0; b < 4; ++b)
            records[at + b] = static_cast<uint8_t>(sequence >> (8 * b));
    }
}

// Drops the oldest `drop` records: header, the records after them and the new one (when there is
// one) go to a new file that replaces the old one whole.
std::expected<void, RecordFileError> rollOver(const std::filesystem::path &path, int from, uint64_t count,
                                              size_t size, uint64_t drop, std::span<const uint8_t> newRecord)
{
    return replaceFile(path, [&](int to) {
        std::vector<uint8_t> piece(std::max<size_t>(size, 64 * 1024 / size * size));
        if (!readAll(from, std::span(piece).first(size), 0) || !writeAll(to, std::span(piece).first(size), 0))
            return false;
        uint64_t in = (drop + 1) * size;
        uint64_t out = size;
        const uint64_t end = (count + 1) * size;
        while (in < end) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), end - in));
            if (!readAll(from, std::span(piece).first(n), in))
                return false;
            renumber(std::span(piece).first(n), size, out / size - 1);
            if (!writeAll(to, std::span(piece).first(n), out))
                return false;
            in += n;
            out += n;
        }
        return writeAll(to, newRecord, out);
    });
}

using RecordBuilder = std::function<std::vector<uint8_t>(uint32_t sequence)>;

std::expected<AppendResult, RecordFileError> appendRecord(const std::filesystem::path &path, RecordKind kind,
                                                          Capacity capacity, const RecordBuilder &build)
{
    const auto existing = ensureRecordFile(path, kind);
    if (!existing)
        return std::unexpected(existing.error());
    const size_t size = recordSize(kind);
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid())
        return failure(RecordFileError::Code::Unwritable, 0, "cannot open " + path.string());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(RecordFileError::Code::Unreadable, 0, "cannot size " + path.string());
    uint64_t count = recordCountForSize(static_cast<uint64_t>(info.st_size), size);
    if (capacity.records != 0 && count >= capacity.records) {
        if (capacity.whenFull == Capacity::WhenFull::Refuse)
            return AppendResult{count, false};
        // A capacity lowered below what the file holds drops the excess as well.
        const uint64_t step = capacity.dropAtOnce != 0 ? capacity.dropAtOnce : rollOverStep(capacity.records);
        const uint64_t drop = std::min(count, count - capacity.records + step);
        const auto record = build(static_cast<uint32_t>(count - drop));
        if (auto rolled = rollOver(path, fd.get(), count, size, drop, record); !rolled)
            return std::unexpected(rolled.error());
        return AppendResult{count - drop + 1, true};
    }
    // At the end of the whole records: a partial record left by an interrupted append is
    // overwritten rather than shifting every later record off its place.
    const uint64_t offset = (count + 1) * size;
    const auto record = build(static_cast<uint32_t>(count));
    if (!writeAll(fd.get(), record, offset) || !fd.close())
        return failure(RecordFileError::Code::Unwritable, offset, "cannot append to " + path.string());
    return AppendResult{count + 1, true};
}

} // namespace

uint64_t rollOverStep(uint32_t capacity)
{
    return std::max<uint64_t>(1, capacity / 20);
}

std::expected<uint64_t, RecordFileError> ensureRecordFile(const std::filesystem::path &path, RecordKind kind)
{
    const size_t size = recordSize(kind);
    const auto bytes = fileSize(path);
    if (bytes && *bytes >= size)
        return recordCountForSize(*bytes, size);
    if (!bytes && bytes.error().code != RecordFileError::Code::Missing)
        return std::unexpected(bytes.error());
    // A data folder nobody made (a fresh simulation, a removed RunDat) would lose every record.
    if (path.has_parent_path()) {
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        if (made)
            return std::unexpected(RecordFileError{RecordFileError::Code::Unwritable, 0,
                                                   "cannot create " + path.parent_path().string() + ": " + made.message()});
    }
    const auto header = headerRecord(kind);
    if (auto made = replaceFile(path, [&](int fd) { return writeAll(fd, header, 0); }); !made)
        return std::unexpected(made.error());
    return 0;
}

std::expected<AppendResult, RecordFileError> appendBufferRecord(const std::filesystem::path &path,
                                                                const RecordTime &time,
                                                                const std::array<uint16_t, kBufferValues> &values,
                                                                Capacity capacity)
{
    return appendRecord(path, RecordKind::Buffer, capacity, [&](uint32_t sequence) {
        const auto bytes = encodeBufferRecord(BufferRecord{sequence, time, values});
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    });
}

std::expected<AppendResult, RecordFileError> appendAlarmRecord(const std::filesystem::path &path,
                                                               const RecordTime &time, uint8_t number,
                                                               std::u16string_view text, Capacity capacity)
{
    return appendRecord(path, RecordKind::Alarm, capacity, [&](uint32_t sequence) {
        const auto bytes = encodeAlarmRecord(AlarmRecord{sequence, time, number, alarmTextUnits(text)});
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    });
}

std::expected<uint64_t, RecordFileError> keepNewestRecords(const std::filesystem::path &path, RecordKind kind,
                                                           uint64_t keep)
{
    const size_t size = recordSize(kind);
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return failure(RecordFileError::Code::Unreadable, 0, "cannot open " + path.string());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(RecordFileError::Code::Unreadable, 0, "cannot size " + path.string());
    const uint64_t count = recordCountForSize(static_cast<uint64_t>(info.st_size), size);
    if (count <= keep)
        return count;
    if (auto kept = rollOver(path, fd.get(), count, size, count - keep, {}); !kept)
        return std::unexpected(kept.error());
    return keep;
}

bool removeRecordFile(const std::filesystem::path &path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace records
