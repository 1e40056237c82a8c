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
    return std::unique_ptr<WindowMark>(new WindowMark(fd));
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
