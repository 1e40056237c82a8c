#include "records/db_backup/db_backup.h"

#include "records/record_file/record_file_writer.h"
#include "records/record_file/unique_fd.h"
#include "shell/helpers/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

namespace records {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "FileName:";
constexpr size_t kPiece = 64 * 1024;

using Fd = UniqueFd;

// The Chinese and the English text of one error, side by side where it is found.
struct Said {
    std::string chinese;
    std::string english;
};

std::unexpected<BackupError> failure(BackupError::Code code, const Said &what)
{
    const std::string why = std::string(": ") + std::strerror(errno);
    return std::unexpected(BackupError{code, what.english + why, what.chinese + why});
}

std::unexpected<BackupError> refusal(BackupError::Code code, const Said &what)
{
    return std::unexpected(BackupError{code, what.english, what.chinese});
}

using shell::writeAll;

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The time stamp of a record: the same offsets in both kinds. A buffer record's second is a u16.
bool plausibleTime(std::span<const uint8_t> record, RecordKind kind)
{
    const uint8_t month = record[6], day = record[7], hour = record[8], minute = record[9], second = record[10];
    const bool secondFits = kind == RecordKind::Alarm || record[11] == 0;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59 && secondFits;
}

// ".Buffer1.db.a8Xk2Q": the name mkstemp gives a copy beside its target.
bool isSideFileName(const std::string &name)
{
    constexpr size_t kSuffix = 7;   // "." and six characters
    if (name.size() < 2 + kSuffix || name.front() != '.' || name[name.size() - kSuffix] != '.')
        return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

constexpr std::string_view kTemplate = "XXXXXX";

// The whole records of a record file, fed in order from its header on as they are read: the first
// bad one refuses the file before anything after it is read, so that a big file of something else
// is not copied first. The texts name the file as the user knows it.
class RecordCheck {
public:
    RecordCheck(RecordKind kind, std::string shown)
        : kind_(kind), size_(recordSize(kind)), shown_(std::move(shown)),
          kindName_(kind == RecordKind::Alarm ? "alarm history" : "record buffer"),
          kindNameZh_(kind == RecordKind::Alarm ? "报警历史" : "记录缓冲")
    {
    }

    std::expected<void, BackupError> take(std::span<const uint8_t> records)
    {
        for (size_t offset = 0; offset + size_ <= records.size(); offset += size_, ++seen_) {
            const std::span<const uint8_t> record = records.subspan(offset, size_);
            if (seen_ == 0) {
                const auto header = headerRecord(kind_);
                if (!hasRecordFileTag(record) ||
                    !std::equal(record.begin() + kBufferRecordSize, record.end(), header.begin() + kBufferRecordSize))
                    return notRecordFile("文件头不同", "its header differs");
                continue;
            }
            if (!plausibleTime(record, kind_))
                return notRecordFile("第 " + std::to_string(seen_ - 1) + " 条记录没有时间戳",
                                     "record " + std::to_string(seen_ - 1) + " holds no time stamp");
        }
        return {};
    }

    // The data records taken; a file without its whole header is none.
    std::expected<uint64_t, BackupError> count() const
    {
        if (seen_ == 0)
            return notRecordFile("比 " + std::to_string(size_) + " 字节的文件头还短",
                                 "it is shorter than its header of " + std::to_string(size_) + " bytes");
        return seen_ - 1;
    }

private:
    std::unexpected<BackupError> notRecordFile(const std::string &chinese, const std::string &english) const
    {
        return refusal(BackupError::Code::NotRecordFile, {shown_ + " 不是" + kindNameZh_ + "文件: " + chinese,
                                                          shown_ + " is no " + kindName_ + " file: " + english});
    }

    RecordKind kind_;
    size_t size_;
    std::string shown_;
    std::string kindName_;
    std::string kindNameZh_;
    uint64_t seen_ = 0;
};

// A source is opened without waiting: a FIFO or a device named as a record file would otherwise
// hold the copy until something writes to it. Only a regular file is read.
std::expected<Fd, BackupError> openSource(const fs::path &from)
{
    Fd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return failure(BackupError::Code::Unreadable, {"无法打开 " + from.string(), "cannot open " + from.string()});
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return failure(BackupError::Code::Unreadable, {"无法读取大小 " + from.string(), "cannot size " + from.string()});
    if (!S_ISREG(info.st_mode))
        return refusal(BackupError::Code::NotRecordFile, {from.string() + " 不是文件", from.string() + " is no file"});
    return in;
}

// The whole records of a file at the moment it is opened: a record cut by a crash is no record,
// as for every reader of record files, and one appended meanwhile belongs to the next copy.
std::expected<uint64_t, BackupError> copyRecords(int in, const fs::path &from, RecordKind kind, const CopyProgress &progress,
                                                 const std::function<bool(std::span<const uint8_t>)> &write)
{
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return failure(BackupError::Code::Unreadable, {"无法读取大小 " + from.string(), "cannot size " + from.string()});
    const size_t size = recordSize(kind);
    const uint64_t total = static_cast<uint64_t>(info.st_size) / size * size;
    RecordCheck check(kind, from.string());
    std::vector<uint8_t> piece(kPiece / size * size);
    uint64_t done = 0;
    while (done < total) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(piece.size(), total - done));
        const ssize_t n = shell::readUpTo(in, std::span(piece).first(want));
        if (n < 0)
            return failure(BackupError::Code::Unreadable, {"无法读取 " + from.string(), "cannot read " + from.string()});
        // A file cut meanwhile ends at its last whole record.
        const size_t whole = static_cast<size_t>(n) / size * size;
        const std::span<const uint8_t> records = std::span(piece).first(whole);
        if (auto checked = check.take(records); !checked)
            return std::unexpected(checked.error());
        if (!write(records))
            return std::unexpected(BackupError{});
        done += whole;
        if (progress)
            progress(done, total);
        if (whole < want)
            break;
    }
    return check.count();
}

// A file beside target that becomes target in one rename once it holds every byte of from. While
// it exists its path is noted in the data folder, so that one a kill left behind is removed at
// the next start wherever it lies.
class SideFile {
public:
    SideFile(const fs::path &target, const fs::path &dataFolder) : note_(dataFolder / kCopyNoteName)
    {
        pattern_ = (target.parent_path() / ("." + target.filename().string() + "." + std::string(kTemplate))).string();
        // The note names the pattern before the copy is made, so that a kill between the two
        // leaves a note without a copy, never a copy that no note names.
        Fd note(::open(note_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        const std::string line = pattern_ + "\n";
        if (!note.valid() || !writeAll(note.get(), std::span(reinterpret_cast<const uint8_t *>(line.data()), line.size())))
            ::unlink(note_.c_str());
        fd_ = ::mkstemp(pattern_.data());
        if (fd_ < 0)
            return;
        // Readable by Folivo and Dabrin as the file it replaces was, not only by its owner.
        ::fchmod(fd_, 0644);
    }
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;
    ~SideFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!placed_)
            ::unlink(pattern_.c_str());
        ::unlink(note_.c_str());
    }

    bool valid() const { return fd_ >= 0; }
    fs::path path() const { return pattern_; }

    // The whole records of from, each piece checked before it is written: what takes the target's
    // place is what was looked at. The count of data records.
    std::expected<uint64_t, BackupError> copyFrom(const fs::path &from, RecordKind kind, const CopyProgress &progress)
    {
        auto in = openSource(from);
        if (!in)
            return std::unexpected(in.error());
        int writeErrno = 0;
        const auto copied = copyRecords(in->get(), from, kind, progress, [&](std::span<const uint8_t> records) {
            if (writeAll(fd_, records))
                return true;
            writeErrno = errno != 0 ? errno : EIO;
            return false;
        });
        if (!copied && writeErrno == 0)
            return std::unexpected(copied.error());
        if (!copied) {
            errno = writeErrno;
            return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
        }
        if (::fsync(fd_) != 0)
            return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
        return *copied;
    }

    std::expected<void, BackupError> placeAs(const fs::path &target)
    {
        if (::rename(pattern_.c_str(), target.c_str()) != 0)
            return failure(BackupError::Code::Unwritable, {"无法替换 " + target.string(), "cannot replace " + target.string()});
        placed_ = true;
        return {};
    }

private:
    fs::path note_;
    std::string pattern_;
    int fd_ = -1;
    bool placed_ = false;
};

// The folder itself with its links resolved, or an empty path when it is not there.
fs::path resolvedFolder(const fs::path &folder)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(folder, error);
    return error ? fs::path() : resolved;
}

} // namespace

std::optional<std::string> pathAfterFileNameMarker(std::string_view text)
{
    const size_t marker = text.find(kMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    const size_t from = marker + kMarker.size();
    const size_t end = text.find(';', from);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(from, end - from));
}

std::optional<std::string> databasePathOfDescription(std::string_view text)
{
    if (auto marked = pathAfterFileNameMarker(text))
        return marked;
    const auto all = lines(text);
    if (all.size() < 3 || all[1].empty() || (all[2] != "0" && all[2] != "2"))
        return std::nullopt;
    return std::string(all[1]);
}

RecordKind recordKindOfFile(const fs::path &path)
{
    return path.filename() == "Alarm.db" ? RecordKind::Alarm : RecordKind::Buffer;
}

std::expected<uint64_t, BackupError> checkRecordFile(const fs::path &path, RecordKind kind)
{
    auto in = openSource(path);
    if (!in)
        return std::unexpected(in.error());
    return copyRecords(in->get(), path, kind, {}, [](std::span<const uint8_t>) { return true; });
}

namespace {

// The database a table description names comes with the project: backup and restore both take
// only a record file of the data folder, so a project can neither read nor replace other files.
std::expected<void, BackupError> recordFileOfFolder(const fs::path &database, const fs::path &dataFolder)
{
    const fs::path folder = resolvedFolder(dataFolder);
    // Links are resolved first, so that neither ".." nor a link can carry the copy elsewhere.
    const fs::path place = resolvedFolder(database.parent_path());
    if (folder.empty() || place != folder || database.extension() != ".db")
        return refusal(BackupError::Code::OutsideFolder,
                       {database.string() + " 不是数据目录 " + dataFolder.string() + " 中的记录文件",
                        database.string() + " is no record file of the data folder " + dataFolder.string()});
    std::error_code error;
    if (fs::is_symlink(database, error) || (fs::exists(database, error) && !fs::is_regular_file(database, error)))
        return refusal(BackupError::Code::OutsideFolder,
                       {database.string() + " 不是记录文件", database.string() + " is no record file"});
    return {};
}

} // namespace

std::expected<void, BackupError> backupDatabase(const fs::path &database, const fs::path &target,
                                                const fs::path &dataFolder, const CopyProgress &progress)
{
    if (auto inside = recordFileOfFolder(database, dataFolder); !inside)
        return std::unexpected(inside.error());
    std::error_code error;
    if (!fs::is_regular_file(database, error))
        return refusal(BackupError::Code::NoDatabase, {"没有数据库文件 " + database.string(), "no database file " + database.string()});
    SideFile side(target, dataFolder);
    if (!side.valid())
        return failure(BackupError::Code::Unwritable,
                       {"无法在旁边创建文件: " + target.string(), "cannot create a file beside " + target.string()});
    // Checked as a restore checks it, so that every backup made can be restored.
    if (auto copied = side.copyFrom(database, recordKindOfFile(database), progress); !copied)
        return std::unexpected(copied.error());
    return side.placeAs(target);
}

std::expected<uint64_t, BackupError> restoreDatabase(const fs::path &source, const fs::path &database,
                                                     const fs::path &dataFolder, const CopyProgress &progress)
{
    if (auto inside = recordFileOfFolder(database, dataFolder); !inside)
        return std::unexpected(inside.error());
    const RecordKind kind = recordKindOfFile(database);
    SideFile side(database, dataFolder);
    if (!side.valid())
        return failure(BackupError::Code::Unwritable,
                       {"无法在旁边创建文件: " + database.string(), "cannot create a file beside " + database.string()});
    const auto count = side.copyFrom(source, kind, progress);
    if (!count)
        return std::unexpected(count.error());
    // The record writer puts the copy in place: a drop of the database's oldest records it still
    // has pending would otherwise bring the old records back over the restored ones.
    std::expected<void, BackupError> placed;
    replaceRecordFile(database, [&] {
        placed = side.placeAs(database);
        return placed.has_value();
    });
    if (!placed)
        return std::unexpected(placed.error());
    return *count;
}

std::vector<fs::path> removeLeftoverCopies(const fs::path &dataFolder)
{
    std::vector<fs::path> removed;
    auto remove = [&](const fs::path &path) {
        std::error_code error;
        if (isSideFileName(path.filename().string()) && fs::is_regular_file(fs::symlink_status(path, error)) &&
            fs::remove(path, error))
            removed.push_back(path);
    };
    // The copies the pattern names: its name with six characters in place of the template's.
    auto removeMadeFrom = [&](const fs::path &pattern) {
        const std::string name = pattern.filename().string();
        const std::string stem = name.substr(0, name.size() - kTemplate.size());
        std::error_code error;
        for (fs::directory_iterator it(pattern.parent_path(), error), end; !error && it != end; it.increment(error)) {
            const std::string found = it->path().filename().string();
            if (found.size() == name.size() && found.starts_with(stem))
                remove(it->path());
        }
    };
    const fs::path note = dataFolder / kCopyNoteName;
    {
        // One path, written by this program; anything longer is no note of ours.
        Fd fd(::open(note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        std::array<uint8_t, 4096> text{};
        const ssize_t n = fd.valid() ? shell::readUpTo(fd.get(), text) : -1;
        if (n > 0 && static_cast<size_t>(n) < text.size()) {
            std::string line(reinterpret_cast<const char *>(text.data()), static_cast<size_t>(n));
            if (const size_t end = line.find('\n'); end != std::string::npos) {
                const fs::path named(line.substr(0, end));
                // A note of an earlier version names the copy itself.
                if (named.filename().string().ends_with(kTemplate))
                    removeMadeFrom(named);
                else
                    remove(named);
            }
        }
    }
    std::error_code error;
    fs::remove(note, error);
    // Restores copy beside the database in the data folder; kills before the note was kept left
    // their copies there too.
    for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error))
        remove(it->path());
    // And the record writer's own copies of full files, cut short the same way.
    for (auto &side : removeLeftoverSideFiles(dataFolder))
        removed.push_back(std::move(side));
    return removed;
}

} // namespace records
