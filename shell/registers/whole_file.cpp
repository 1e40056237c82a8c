/*
 * Reads a bounded start of a file and replaces files through a temporary one, using POSIX calls
 * directly. replaceFile creates the temporary file beside the target, fills and syncs it, renames
 * it over the target and then syncs the folder; that order is what keeps a half-written file from
 * carrying the real name.
 */
#include "shell/registers/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace registers {

namespace {

// Must run right after the failing call, before another one overwrites errno.
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::error_code writeAll(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is turned into an error, since retrying could loop without end.
        if (written <= 0)
            return written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return {};
}

// A replaced file keeps the permissions of the one it replaces; a new one is its user's alone,
// as everything else the programs make.
mode_t modeFor(const std::filesystem::path &path)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0600;
}

std::error_code syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    const std::error_code error = ::fsync(fd) == 0 ? std::error_code{} : lastError();
    ::close(fd);
    return error;
}

std::error_code writeTemporary(int fd, std::span<const uint8_t> bytes, mode_t mode)
{
    // mkostemp creates the file with mode 0600, so the wanted permissions are set before the
    // content goes in.
    if (::fchmod(fd, mode) != 0)
        return lastError();
    if (const std::error_code error = writeAll(fd, bytes))
        return error;
    if (::fsync(fd) != 0)
        return lastError();
    return {};
}

} // namespace

FileRead readFileStart(const std::filesystem::path &path, size_t maxBytes)
{
    FileRead result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = lastError();
        return result;
    }
    result.bytes.resize(maxBytes);
    size_t filled = 0;
    while (filled < maxBytes) {
        const ssize_t got = ::read(fd, result.bytes.data() + filled, maxBytes - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result.error = lastError();
        // 0 means the end of the file; on an error the bytes read so far are still returned.
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    result.bytes.resize(filled);
    return result;
}

std::error_code replaceFile(const std::filesystem::path &path, std::span<const uint8_t> bytes)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The same folder means the same file system, which rename needs to swap the name in one step.
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return lastError();
    std::error_code error = writeTemporary(fd, bytes, modeFor(path));
    // An earlier error is kept, as it names the first cause.
    if (::close(fd) != 0 && !error)
        error = lastError();
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = lastError();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself must reach the disk too, or a power cut could bring back the old name.
    return syncFolder(folder);
}

} // namespace registers
