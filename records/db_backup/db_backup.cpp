#include "records/db_backup/db_backup.h"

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

// A file beside target that becomes target in one rename once it holds every byte of from. While
// it exists its path is noted in the data folder, so that one a kill left behind is removed at
// the next start wherever it lies.
class SideFile {
public:
    SideFile(const fs::path &target, const fs::path &dataFolder) : note_(dataFolder / kCopyNoteName)
    {
        pattern_ = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(pattern_.data());
        if (fd_ < 0)
            return;
        // Readable by Folivo and Dabrin as the file it replaces was, not only by its owner.
        ::fchmod(fd_, 0644);
        Fd note(::open(note_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        const std::string line = pattern_ + "\n";
        if (!note.valid() || !writeAll(note.get(), std::span(reinterpret_cast<const uint8_t *>(line.data()), line.size())))
            ::unlink(note_.c_str());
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

    std::expected<uint64_t, BackupError> copyFrom(const fs::path &from, const CopyProgress &progress)
    {
        Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in.valid())
            return failure(BackupError::Code::Unreadable, {"无法打开 " + from.string(), "cannot open " + from.string()});
        struct stat info {};
        if (::fstat(in.get(), &info) != 0)
            return failure(BackupError::Code::Unreadable, {"无法读取大小 " + from.string(), "cannot size " + from.string()});
        if (!S_ISREG(info.st_mode))
            return refusal(BackupError::Code::Unreadable, {from.string() + " 不是文件", from.string() + " is no file"});
        const auto total = static_cast<uint64_t>(info.st_size);
        std::vector<uint8_t> piece(kPiece);
        uint64_t done = 0;
        for (;;) {
            const ssize_t n = shell::readUpTo(in.get(), piece);
            if (n < 0)
                return failure(BackupError::Code::Unreadable, {"无法读取 " + from.string(), "cannot read " + from.string()});
            if (n == 0)
                break;
            if (!writeAll(fd_, std::span(piece).first(static_cast<size_t>(n))))
                return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
            done += static_cast<uint64_t>(n);
            if (progress)
                progress(std::min(done, total), total);
        }
        if (::fsync(fd_) != 0)
            return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return failure(BackupError::Code::Unwritable, {"无法写入 " + pattern_, "cannot write " + pattern_});
        return done;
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
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return failure(BackupError::Code::Unreadable, {"无法打开 " + path.string(), "cannot open " + path.string()});
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(BackupError::Code::Unreadable, {"无法读取大小 " + path.string(), "cannot size " + path.string()});
    const size_t size = recordSize(kind);
    const auto bytes = static_cast<uint64_t>(info.st_size);
    const std::string kindName = kind == RecordKind::Alarm ? "alarm history" : "record buffer";
    const std::string kindNameZh = kind == RecordKind::Alarm ? "报警历史" : "记录缓冲";
    if (!S_ISREG(info.st_mode) || bytes < size || bytes % size != 0)
        return refusal(BackupError::Code::NotRecordFile,
                       {path.string() + " 不是" + kindNameZh + "文件: 其大小不是 " + std::to_string(size) + " 字节记录的整数倍",
                        path.string() + " is no " + kindName + " file: its size is not whole records of " +
                            std::to_string(size) + " bytes"});
    std::vector<uint8_t> piece(kPiece / size * size);
    uint64_t at = 0;
    while (at < bytes) {
        const ssize_t n = shell::readUpTo(fd.get(), piece);
        if (n <= 0 || static_cast<size_t>(n) % size != 0)
            return failure(BackupError::Code::Unreadable, {"无法读取 " + path.string(), "cannot read " + path.string()});
        for (size_t offset = 0; offset < static_cast<size_t>(n); offset += size, at += size) {
            const std::span<const uint8_t> record = std::span(piece).subspan(offset, size);
            if (at == 0) {
                const auto header = headerRecord(kind);
                if (!hasRecordFileTag(record) ||
                    !std::equal(record.begin() + kBufferRecordSize, record.end(), header.begin() + kBufferRecordSize))
                    return refusal(BackupError::Code::NotRecordFile,
                                   {path.string() + " 不是" + kindNameZh + "文件: 文件头不同",
                                    path.string() + " is no " + kindName + " file: its header differs"});
                continue;
            }
            if (!plausibleTime(record, kind))
                return refusal(BackupError::Code::NotRecordFile,
                               {path.string() + " 不是" + kindNameZh + "文件: 第 " + std::to_string(at / size - 1) +
                                    " 条记录没有时间戳",
                                path.string() + " is no " + kindName + " file: record " + std::to_string(at / size - 1) +
                                    " holds no time stamp"});
        }
    }
    return bytes / size - 1;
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
    if (auto copied = side.copyFrom(database, progress); !copied)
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
    if (auto copied = side.copyFrom(source, progress); !copied)
        return std::unexpected(copied.error());
    // The copy is checked, not the source: what replaces the database is what was looked at.
    const auto count = checkRecordFile(side.path(), kind);
    if (!count) {
        BackupError refused = count.error();
        // Both texts start with the path checked, the copy's: the user chose the source.
        if (refused.code == BackupError::Code::NotRecordFile) {
            refused.text = source.string() + refused.text.substr(side.path().string().size());
            refused.chineseText = source.string() + refused.chineseText.substr(side.path().string().size());
        }
        return std::unexpected(refused);
    }
    if (auto placed = side.placeAs(database); !placed)
        return std::unexpected(placed.error());
    return *count;
}

std::vector<fs::path> removeLeftoverCopies(const fs::path &dataFolder)
{
    std::vector<fs::path> removed;
    std::error_code error;
    auto remove = [&](const fs::path &path) {
        if (isSideFileName(path.filename().string()) && fs::is_regular_file(fs::symlink_status(path, error)) &&
            fs::remove(path, error))
            removed.push_back(path);
    };
    const fs::path note = dataFolder / kCopyNoteName;
    {
        // One path, written by this program; anything longer is no note of ours.
        Fd fd(::open(note.c_str(), O_RDONLY | O_CLOEXEC));
        std::array<uint8_t, 4096> text{};
        const ssize_t n = fd.valid() ? shell::readUpTo(fd.get(), text) : -1;
        if (n > 0 && static_cast<size_t>(n) < text.size()) {
            std::string line(reinterpret_cast<const char *>(text.data()), static_cast<size_t>(n));
            if (const size_t end = line.find('\n'); end != std::string::npos)
                remove(fs::path(line.substr(0, end)));
        }
    }
    fs::remove(note, error);
    // Restores copy beside the database in the data folder; kills before the note was kept left
    // their copies there too.
    for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error))
        remove(it->path());
    return removed;
}

} // namespace records
