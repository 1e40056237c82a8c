/*
 * Shows that a window exists by a flock on a file in the run folder. The lock is the mark, not the
 * file: files stay behind, and asking about a mark creates its file too. acquire keeps an
 * exclusive lock for as long as the WindowMark lives, while exists and holder try a shared one,
 * which conflicts with it.
 */
#include "platform/window_marks.h"

#include "platform/machine_root.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QString markPath(const QString &windowClass, const QString &caption)
{
    QString safeCaption = caption;
    // Keeps the caption within one file name; "A/B" and "A_B" therefore share a mark.
    for (QChar &c : safeCaption) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    }
    return runtimeFolder() + windowClass + QLatin1Char('@') + safeCaption + QStringLiteral(".mark");
}

int openMarkFile(const QString &windowClass, const QString &caption)
{
    const QByteArray path = QFile::encodeName(markPath(windowClass, caption));
    // A link planted in the run folder would have this process create or lock its target.
    return ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

std::unique_ptr<WindowMark> WindowMark::acquire(const QString &windowClass, const QString &caption,
                                                std::optional<MarkFailure> *failure)
{
    const int fd = openMarkFile(windowClass, caption);
    if (fd < 0) {
        // Taken before markPath, whose folder check sets errno of its own.
        const int error = errno;
        if (failure)
            *failure = MarkFailure{markPath(windowClass, caption), error};
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(fd);
        // Only EWOULDBLOCK means a live holder; anything else is this machine's fault.
        if (failure && error != EWOULDBLOCK)
            *failure = MarkFailure{markPath(windowClass, caption), error};
        return nullptr;
    }
    // The holder names itself, so that another program can ask it to come forward.
    const QByteArray pid = QByteArray::number(static_cast<long long>(::getpid()));
    // Emptied first, or a shorter number would keep old digits: 123 over 45678 would read 12378.
    // If this fails the mark is still held, only holder() may not learn the process.
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const auto written = ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
    return std::unique_ptr<WindowMark>(new WindowMark(fd));
}

std::optional<long long> WindowMark::holder(const QString &windowClass, const QString &caption)
{
    const int fd = openMarkFile(windowClass, caption);
    if (fd < 0)
        return std::nullopt;
    std::optional<long long> pid;
    // Only a refused lock makes the number in the file count; when the lock is granted, the number
    // is left from an earlier holder.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        char text[24] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        bool ok = false;
        const long long value = got > 0 ? QByteArray(text, static_cast<qsizetype>(got)).trimmed().toLongLong(&ok) : 0;
        if (ok && value > 0)
            pid = value;
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return pid;
}

bool WindowMark::exists(const QString &windowClass, const QString &caption)
{
    const int fd = openMarkFile(windowClass, caption);
    if (fd < 0)
        return false;
    // If the shared lock was granted, the close below gives it back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

WindowMark::~WindowMark()
{
    ::close(fd_);
}

NumberedMark acquireFirstFreeNumber(const QString &windowClass, int limit)
{
    // A held number leaves failure empty and the search goes on: with 1 and 2 held, the result is
    // 3. A mark that cannot be written ends it at once.
    for (int n = 1; n <= limit; ++n) {
        std::optional<MarkFailure> failure;
        if (auto mark = WindowMark::acquire(windowClass, QString::number(n), &failure))
            return NumberedMark{n, std::move(mark), std::nullopt};
        if (failure)
            return NumberedMark{0, nullptr, std::move(failure)};
    }
    return {};
}

} // namespace platform
