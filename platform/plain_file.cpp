#include "platform/plain_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PlainFile plainFileAt(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PlainFile::Missing : PlainFile::NotRegular;
    return S_ISREG(info.st_mode) ? PlainFile::Regular : PlainFile::NotRegular;
}

int openPlainFileForReading(const QString &path, PlainFile *state)
{
    PlainFile found = PlainFile::NotRegular;
    // O_NONBLOCK lets the opening of a FIFO return at once; a regular file ignores it.
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A regular file that cannot be read (no permission) stays Regular: it is no planted one.
        found = errno == ENOENT || errno == ENOTDIR ? PlainFile::Missing : plainFileAt(path);
    } else {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            found = PlainFile::Regular;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        } else {
            ::close(fd);
            fd = -1;
        }
    }
    if (state)
        *state = found;
    return fd;
}

} // namespace platform
