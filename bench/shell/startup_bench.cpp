// Orvex from exec to its first painted screen, running the demo project, and the memory it holds
// then: the first start on a new machine, and a start after that in the same machine root. Each
// run has a machine root of its own and the desktop's speech engine as a user has it.
// Panel mode talks to a Merlo_Server started beforehand on a port of its own, so that runs on a
// shared machine do not meet at the fixed port: the figure leaves out the server's own start.
// Merlo_Server ends a second after its last client left, so the everyday start gets a server of
// its own, started in the same machine root once the first start's server has ended.
#include "tests/support/process_readings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace {

const QString kBin = QStringLiteral(ZEMLOR_BIN_DIR);

enum class Mode { Simulation, Panel };

// The machine root the demo script makes: start mode, Chinese interface, the compiled project.
bool makeRoot(const QString &root, Mode mode, const QString &project = QStringLiteral("demo"))
{
    const QString software = root + QStringLiteral("/registry/HKEY_LOCAL_MACHINE/Software");
    if (!QDir().mkpath(software) || !QDir().mkpath(root + QStringLiteral("/drive_c")))
        return false;
    QFile flag(software + QStringLiteral("/Zemlor.ini"));
    if (!flag.open(QIODevice::WriteOnly))
        return false;
    flag.write(mode == Mode::Panel ? "[Values]\nFlag=1\nChinese=1\n" : "[Values]\nFlag=0\nChinese=1\n");
    flag.close();
    return QProcess::execute(kBin + QStringLiteral("/make_project"),
                             {project, root + QStringLiteral("/drive_c/Taverlin.vn6")})
           == 0;
}

QProcessEnvironment environment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEMLOR_ROOT"), root);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("ZEMLOR_MESSAGE_LOG"), root + QStringLiteral("/messages.log"));
    env.insert(QStringLiteral("ZEMLOR_EVENT_LOG"), root + QStringLiteral("/events.log"));
    env.insert(QStringLiteral("ZEMLOR_LINK_LOG"), root + QStringLiteral("/link.log"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("ZEMLOR_SPEECH_ENGINE"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvex.start.info=true"));
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// The link server on a port the system chooses; 0 when it does not say it listens.
quint16 startServer(QProcess &server, const QString &root)
{
    server.setProcessEnvironment(environment(root));
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kBin + QStringLiteral("/Merlo_Server"), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted(10000))
        return 0;
    quint16 port = 0;
    waitFor([&] { return (port = testing_support::openedPort(root + QStringLiteral("/link.log"))) != 0; }, 15000);
    return port;
}

// Resident and peak memory of a process, in MiB, from its status.
std::pair<double, double> memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    double rss = 0;
    double peak = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto kib = [&] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            rss = kib();
        else if (line.startsWith("VmHWM:"))
            peak = kib();
    }
    return {rss, peak};
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Starts the program and gives the seconds from exec until it says it painted its first screen;
// negative when it did not (log then holds what it wrote).
double untilFirstPaint(QProcess &process, const QString &program, QByteArray &log)
{
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    const bool painted = process.waitForStarted(10000) && waitFor(
        [&] {
            process.waitForReadyRead(5);
            log += process.readAllStandardError();
            return log.contains("first screen painted") || process.state() == QProcess::NotRunning;
        },
        30000) && log.contains("first screen painted");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return painted ? seconds : -1;
}

// One timed start of Orvex, with timing paused on entry and left running on return, until its first
// painted screen, and its memory then; false, with the benchmark told why, when nothing was painted.
bool timedStart(benchmark::State &state, const QProcessEnvironment &env, double &rss, double &peak)
{
    QProcess orvex;
    orvex.setProcessEnvironment(env);
    orvex.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray log;
    state.ResumeTiming();

    const double seconds = untilFirstPaint(orvex, kBin + QStringLiteral("/Orvex"), log);

    state.PauseTiming();
    if (seconds < 0) {
        stop(orvex);
        const std::string why = ("no screen was painted: " + log.right(400)).toStdString();
        state.SkipWithError(why.c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    std::tie(rss, peak) = memoryOf(orvex.processId());
    stop(orvex);
    state.ResumeTiming();
    return true;
}

// range(0) the mode; range(1) 0 for the first start on a new machine, 1 for an operator's
// everyday start: a second one in the same machine root, its databases and settings already made.
void BM_OrvexToFirstScreen(benchmark::State &state)
{
    const Mode mode = static_cast<Mode>(state.range(0));
    const bool again = state.range(1) != 0;
    double rss = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        if (!dir.isValid() || !makeRoot(dir.path(), mode)) {
            state.SkipWithError("the machine root could not be made");
            return;
        }
        QProcessEnvironment env = environment(dir.path());
        QProcess server;
        if (mode == Mode::Panel) {
            const quint16 port = startServer(server, dir.path());
            if (port == 0) {
                state.SkipWithError("Merlo_Server did not listen");
                return;
            }
            env.insert(QStringLiteral("ZEMLOR_LINK_PORT"), QString::number(port));
            env.insert(QStringLiteral("ZEMLOR_PROGRAM_FOLDER"), dir.path() + QStringLiteral("/no-programs"));
        }
        if (again) {
            QProcess first;
            first.setProcessEnvironment(env);
            first.setProcessChannelMode(QProcess::SeparateChannels);
            QByteArray firstLog;
            const bool painted = untilFirstPaint(first, kBin + QStringLiteral("/Orvex"), firstLog) >= 0;
            stop(first);
            if (!painted) {
                stop(server);
                const std::string why = ("the first start painted no screen: " + firstLog.right(400)).toStdString();
                state.SkipWithError(why.c_str());
                return;
            }
            if (mode == Mode::Panel) {
                // The first start's server goes with its client; the log then names the new port only.
                if (!server.waitForFinished(10000))
                    stop(server);
                QFile::remove(dir.path() + QStringLiteral("/link.log"));
                const quint16 port = startServer(server, dir.path());
                if (port == 0) {
                    state.SkipWithError("Merlo_Server did not listen for the everyday start");
                    return;
                }
                env.insert(QStringLiteral("ZEMLOR_LINK_PORT"), QString::number(port));
            }
        }
        const bool painted = timedStart(state, env, rss, peak);
        stop(server);
        if (!painted)
            return;
    }
    state.counters["rss_MiB"] = rss;
    state.counters["peak_MiB"] = peak;
}

} // namespace

// A bare Qt Widgets window from exec to its first paint, in the same run.
void BM_BareWindowToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QProcess window;
        window.setProcessEnvironment(environment(dir.path()));
        QByteArray log;
        state.ResumeTiming();
        const double seconds = untilFirstPaint(window, kBin + QStringLiteral("/first_paint_reference"), log);
        state.PauseTiming();
        stop(window);
        if (seconds < 0) {
            state.SkipWithError("the bare window was not painted");
            return;
        }
        state.SetIterationTime(seconds);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The memory Orvex holds once it painted its first screen of a project at a panel's size: the demo
// with 238 more screens of 255 elements, in simulation mode.
void BM_OrvexMemoryWithFullProject(benchmark::State &state)
{
    double rss = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        if (!dir.isValid() || !makeRoot(dir.path(), Mode::Simulation, QStringLiteral("full"))) {
            state.SkipWithError("the machine root could not be made");
            return;
        }
        if (!timedStart(state, environment(dir.path()), rss, peak))
            return;
    }
    state.counters["rss_MiB"] = rss;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_OrvexMemoryWithFullProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_OrvexToFirstScreen)
    ->ArgNames({"panel", "again"})
    ->ArgsProduct({{static_cast<int>(Mode::Simulation), static_cast<int>(Mode::Panel)}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
