// The Modbus peers of the link tests: a pair of pseudo-terminals joined by socat, and pymodbus
// devices or masters as child processes that take one command a line and answer with one line.
// Every wait is bounded; the children are ended by their handles.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace modbus_peers {

inline constexpr auto kPython = "/usr/bin/python3";
inline constexpr int kStartMs = 20000;
inline constexpr int kAnswerMs = 10000;

// Why the peers cannot run here, or nothing when they can.
inline std::optional<QString> missingPeer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        return QStringLiteral("socat is not installed");
    QProcess probe;
    probe.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pymodbus, serial_asyncio")});
    if (!probe.waitForFinished(kStartMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("/usr/bin/python3 has no pymodbus (python3-pymodbus)");
    return std::nullopt;
}

inline QString peerScript(const char *name)
{
    return QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/plc_driver/peers/") + QString::fromLatin1(name);
}

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool spinUntil(Condition condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Reads stdout up to the next whole line, waiting at most the deadline.
inline std::optional<QString> readLine(QProcess &process, QDeadlineTimer deadline)
{
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return std::nullopt;
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

class Child {
public:
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { stop(); }

    // Starts the program and waits for its first line; the line, or nothing when it failed.
    std::optional<QString> start(const QString &program, const QStringList &arguments)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.start();
        if (!process_.waitForStarted(kStartMs))
            return std::nullopt;
        return readLine(process_, QDeadlineTimer(kStartMs));
    }

    // One command, one answer line.
    QString ask(const QString &command)
    {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(kAnswerMs);
        return readLine(process_, QDeadlineTimer(kAnswerMs)).value_or(QStringLiteral("no answer: ") + errors());
    }

    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
    QProcess &process() { return process_; }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    QProcess process_;
};

// Two pseudo-terminals joined back to back: what is written to one is read from the other.
class PtyPair {
public:
    bool open()
    {
        if (!dir_.isValid())
            return false;
        const QString ptyAddress = QStringLiteral("pty,raw,echo=0,link=");
        socat_.setProgram(QStringLiteral("socat"));
        socat_.setArguments({QStringLiteral("-d"), QStringLiteral("-d"), ptyAddress + a(), ptyAddress + b()});
        socat_.setProcessChannelMode(QProcess::MergedChannels);
        socat_.start();
        if (!socat_.waitForStarted(kStartMs))
            return false;
        // socat says when both ends are made and it is passing data.
        QDeadlineTimer deadline(kStartMs);
        QByteArray said;
        while (!said.contains("starting data transfer loop")) {
            if (deadline.hasExpired() || socat_.state() == QProcess::NotRunning)
                return false;
            socat_.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
            said += socat_.readAll();
        }
        return QFile::exists(a()) && QFile::exists(b());
    }

    ~PtyPair() { pull(); }

    // Both ends go away, as a USB adapter pulled out takes its line with it.
    void pull()
    {
        if (socat_.state() != QProcess::NotRunning) {
            socat_.terminate();
            if (!socat_.waitForFinished(3000)) {
                socat_.kill();
                socat_.waitForFinished(3000);
            }
        }
    }

    QString a() const { return dir_.filePath(QStringLiteral("A")); }
    QString b() const { return dir_.filePath(QStringLiteral("B")); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess socat_;
};

// A machine root of its own whose COM1 is the given device.
class MachineRoot {
public:
    explicit MachineRoot(const QString &com1Target = {})
    {
        hadRoot_ = qEnvironmentVariableIsSet("ZEMLOR_ROOT");
        previous_ = qgetenv("ZEMLOR_ROOT");
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        QDir(dir_.path()).mkpath(QStringLiteral("dosdevices"));
        if (!com1Target.isEmpty())
            QFile::link(com1Target, linkPath(1));
    }
    ~MachineRoot()
    {
        if (hadRoot_)
            qputenv("ZEMLOR_ROOT", previous_);
        else
            qunsetenv("ZEMLOR_ROOT");
    }

    QString linkPath(int com) const { return dir_.filePath(QStringLiteral("dosdevices/com%1").arg(com)); }

private:
    QTemporaryDir dir_;
    bool hadRoot_ = false;
    QByteArray previous_;
};

} // namespace modbus_peers
