#include "platform/window_marks.h"

#include "platform/machine_root.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QString markPath(const QString &windowClass, const QString &caption)
{
    QString safeCaption = caption;
    for (QChar &c : safeCaption) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    }
    return runtimeFolder() + windowClass + QLatin1Char('@') + safeCaption + QStringLiteral(".mark");
}

int openMarkFile(const QString &windowClass, const QString &caption)
{
    const QByteArray path = QFile::encodeName(markPath(windowClass, caption));
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

std::unique_ptr<WindowMark> WindowMark::acquire(const QString &windowClass, const QString &caption)
{
    const int fd = openMarkFile(windowClass, caption);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The holder names itself, so that another program can ask it to come forward.
    const QByteArray pid = QByteArray::number(static_cast<long long>(::getpid()));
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
    for (int n = 1; n <= limit; ++n) {
        if (auto mark = WindowMark::acquire(windowClass, QString::number(n)))
            return NumberedMark{n, std::move(mark)};
    }
    return {};
}

} // namespace platform
