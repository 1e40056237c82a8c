// A private D-Bus bus for the tests (dbus-daemon --session, its own address) and fake desktop
// services on it written in python3-dbus, each a child that prints "ready" once its name is
// owned and then one line per call it received. Every wait is bounded; children end by handle.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace dbus_peers {

inline constexpr int kStartMs = 20000;

inline std::optional<QString> readLine(QProcess &process, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return std::nullopt;
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

inline void stopChild(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Why a private bus cannot run here, or nothing when it can.
inline std::optional<QString> missingBusTools()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return QStringLiteral("dbus-daemon is not installed");
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbus, dbus.service, gi.repository.GLib")});
    if (!probe.waitForFinished(kStartMs) || probe.exitCode() != 0)
        return QStringLiteral("/usr/bin/python3 lacks python3-dbus or python3-gi");
    return std::nullopt;
}

class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(kStartMs))
            address_ = readLine(daemon_, kStartMs).value_or(QString());
    }
    ~PrivateBus() { stopChild(daemon_); }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon did not start.
    const QString &address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// A fake service: a python script of the tests started on the bus with its arguments.
class FakeService {
public:
    ~FakeService() { stopChild(process_); }

    bool start(const PrivateBus &bus, const QString &script, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
        return process_.waitForStarted(kStartMs) && readLine(process_, kStartMs) == QStringLiteral("ready");
    }
    // The next call the service received, as it wrote it.
    std::optional<QString> nextCall(int ms = 10000) { return readLine(process_, ms); }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
};

} // namespace dbus_peers
