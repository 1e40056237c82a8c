/*
 * Sets the machine's clock from local date and time fields. momentOf checks the fields and makes a
 * moment of them, which goes to timedated over D-Bus; outcomeOf sorts the reply, and orItself
 * turns to clock_settime only when timedated was unreachable. The waiting and the asynchronous
 * call share these steps. A route with a bus address gets a private connection, which is closed
 * once the outcome is known.
 */
#include "platform/system_clock.h"

#include <QDate>
#include <QDateTime>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QTime>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

constexpr int kCapSysTime = 25;   // the bit of CAP_SYS_TIME in /proc/self/status's CapEff

std::expected<QDateTime, ClockFailure> momentOf(const LocalDateTime &t)
{
    const QDate date(t.year, t.month, t.day);
    const QTime clock(t.hour, t.minute, t.second, t.millisecond);
    // Read in the system's time zone. For a time that a daylight-saving change skips, QDateTime
    // may give a shifted one, so the clock is compared again below: 02:30 that came back as 03:30
    // is refused.
    const QDateTime time(date, clock);
    // The system clock call took 1601..30827; QDate takes more.
    if (!date.isValid() || !clock.isValid() || t.year < 1601 || t.year > 30827 || !time.isValid()
        || time.time() != clock)
        return std::unexpected(ClockFailure{ClockRefusal::NoSuchMoment, QString()});
    return time;
}

QDBusConnection busFor(const ClockRoute &route)
{
    if (route.busAddress.isEmpty())
        return QDBusConnection::systemBus();
    // connectToBus hands back the existing connection when a name is used twice, so each private
    // one gets a number of its own, also across threads.
    static std::atomic<int> count{0};
    return QDBusConnection::connectToBus(route.busAddress, QStringLiteral("zemlor-clock-%1").arg(++count));
}

void disconnectPrivate(const QDBusConnection &bus, const ClockRoute &route)
{
    // The system bus connection is shared by the whole process and must stay open.
    if (!route.busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(bus.name());
}

// systemd-timedated's SetTime: microseconds since the epoch, absolute, and interactive so that
// polkit may ask the desktop user for a password.
QDBusMessage setTimeCall(const QDateTime &time)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
                                                       QStringLiteral("/org/freedesktop/timedate1"),
                                                       QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    call.setInteractiveAuthorizationAllowed(true);
    // Milliseconds become microseconds: 1500 gives 1500000. The two flags are "relative" and
    // "interactive", in that order.
    call << static_cast<qlonglong>(time.toMSecsSinceEpoch() * 1000) << false << true;
    return call;
}

std::expected<void, ClockFailure> outcomeOf(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    const QString name = reply.errorName();
    // Only these two errors say that nobody is there to ask. A timeout or a denial by polkit
    // counts as Refused, so orItself leaves it alone.
    const bool absent = name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
                        || name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
    return std::unexpected(ClockFailure{absent ? ClockRefusal::Unreachable : ClockRefusal::Refused,
                                        reply.errorMessage().isEmpty() ? name : reply.errorMessage()});
}

std::expected<void, ClockFailure> askTimedated(const QDateTime &time, const ClockRoute &route)
{
    QDBusConnection bus = busFor(route);
    if (!bus.isConnected()) {
        // Read before the connection is given up.
        const QString why = bus.lastError().message();
        disconnectPrivate(bus, route);
        return std::unexpected(ClockFailure{ClockRefusal::Unreachable, why});
    }
    const QDBusMessage reply = bus.call(setTimeCall(time), QDBus::Block, route.replyMs);
    disconnectPrivate(bus, route);
    return outcomeOf(reply);
}

std::expected<void, ClockFailure> setItself(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    // The rest of the second in nanoseconds: 1500 ms is 1 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return {};
    return std::unexpected(ClockFailure{ClockRefusal::Refused, QString::fromLocal8Bit(std::strerror(errno))});
}

} // namespace

bool holdsClockCapability()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine(4096);
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        // The mask is hexadecimal: 0000000002000000 has just bit 25 set and gives true.
        const qulonglong effective = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (effective >> kCapSysTime & 1u) != 0;
    }
    return false;
}

namespace {

// Without timedated to ask (no systemd, no system bus) a program that was given the capability
// sets the clock itself; a refusal by the system stands.
std::expected<void, ClockFailure> orItself(std::expected<void, ClockFailure> asked, const QDateTime &time,
                                           const ClockRoute &route)
{
    if (!asked && asked.error().refusal == ClockRefusal::Unreachable && route.useCapability && holdsClockCapability())
        return setItself(time);
    return asked;
}

} // namespace

// Blocks the calling thread until timedated answers, at most route.replyMs for the reply.
std::expected<void, ClockFailure> setLocalTime(const LocalDateTime &t, const ClockRoute &route)
{
    const auto time = momentOf(t);
    if (!time)
        return std::unexpected(time.error());
    return orItself(askTimedated(*time, route), *time, route);
}

// A moment that does not exist, or a bus that cannot be reached, is told through done before this
// call returns, so a caller must be ready for done to run at once.
void setLocalTimeAsync(const LocalDateTime &t, const ClockRoute &route, QObject *context, ClockDone done)
{
    const auto time = momentOf(t);
    if (!time) {
        done(std::unexpected(time.error()));
        return;
    }
    QDBusConnection bus = busFor(route);
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        disconnectPrivate(bus, route);
        done(orItself(std::unexpected(ClockFailure{ClockRefusal::Unreachable, why}), *time, route));
        return;
    }
    // As a child of context the watcher is deleted with it, and done is then not called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(setTimeCall(*time), route.replyMs), context);
    // The lambda runs after this call has returned, so it holds copies of the route, the moment
    // and done, not references.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, bus, route, moment = *time, done = std::move(done)] {
                         const QDBusMessage reply = watcher->reply();
                         // Deleted later, since this runs inside the watcher's own signal.
                         watcher->deleteLater();
                         disconnectPrivate(bus, route);
                         done(orItself(outcomeOf(reply), moment, route));
                     });
}

} // namespace platform
