#include "platform/system_clock.h"

#include "platform/machine_root.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <ctime>

namespace platform {

namespace {

void logRequest(const QDateTime &time)
{
    QFile log(runtimeFolder() + QStringLiteral("clock.log"));
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write((QStringLiteral("set local time ") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\n')).toUtf8());
}

bool setMachineClock(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

} // namespace

bool setLocalTime(const LocalDateTime &t)
{
    const QDate date(t.year, t.month, t.day);
    const QTime clock(t.hour, t.minute, t.second, t.millisecond);
    if (!date.isValid() || !clock.isValid() || t.year < 1601 || t.year > 30827)
        return false;
    const QDateTime time(date, clock);
    if (!time.isValid())
        return false;   // a local time skipped by a daylight-saving change
    if (qEnvironmentVariable("ZEMLOR_ALLOW_SETCLOCK") == QStringLiteral("1"))
        return setMachineClock(time);
    logRequest(time);
    return true;
}

} // namespace platform
