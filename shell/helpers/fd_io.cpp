/*
 * Repeats write, pwrite and read until the whole span has moved, a call fails or nothing more
 * moves; a call interrupted by a signal is tried again.
 */
#include "shell/helpers/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace shell {

bool writeAll(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing counts as a failure too, since trying it again could loop
        // forever.
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

size_t writeAllAt(int fd, std::span<const uint8_t> bytes, uint64_t offset)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

ssize_t readUpTo(int fd, std::span<uint8_t> into)
{
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes read in earlier rounds are not reported here: the caller gets -1, not a short
        // count.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace shell
