// Unpacking a 5 MiB project archive: our extraction against the 7-Zip tool's own, in one run, both
// as whole processes (start-up and exit included on both sides); our extraction in this process
// is reported beside them.
#include "bench/support/paired_timing.h"
#include "shell/archive/seven_zip_extract.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times the extraction of one generated 7z archive three ways in each iteration: by our program as
// a child process, by 7zz as a child process, and by a direct call in this process. The project is
// written and packed by 7zz once, before the loop, so both sides read the same archive. The two
// process times go as a pair to the timing object, while the in-process time is summed apart and
// ends as a counter. A failed step skips the benchmark with an error.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Screens and macros compress well, pictures and sounds hardly: the mix makes an archive of
// about 5 MiB from about 11 MiB of members.
void writeProject(const QString &root)
{
    // The fixed seed gives the same members on each run, so that archives stay comparable between
    // runs.
    std::mt19937 random(7);
    QByteArray screens(6 * 1024 * 1024, '\0');
    // One byte in 97 is random; the others hold one value for 256 bytes, cycling through 0 to 31,
    // so the pattern repeats every 8 KiB: at 300 the byte is 1, at 8192 it is 0 again.
    for (qsizetype i = 0; i < screens.size(); ++i)
        screens[i] = static_cast<char>(i % 97 == 0 ? random() & 0xFF : (i / 256) & 0x1F);
    writeFile(root + QStringLiteral("/GUI.bin"), screens);
    for (int n = 1; n <= 16; ++n)
        writeFile(root + QStringLiteral("/Sub-macro #%1.bin").arg(n), screens.mid(n * 4096, 8192));
    for (int n = 0; n < 45; ++n) {
        // Random bytes hardly shrink, so these 45 pictures of 110 KiB, 4950 KiB together, make up
        // nearly the whole archive.
        QByteArray picture(110 * 1024, '\0');
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(random() & 0xFF);
        writeFile(root + QStringLiteral("/P%1_1.Bmp").arg(n), picture);
    }
}

bool runProgram(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A program that cannot start or runs past two minutes fails the wait; the exit code means
    // something only after a normal exit, so that is asked first.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool run7zz(const QStringList &arguments, const QString &folder = {})
{
    return runProgram(QStandardPaths::findExecutable(QStringLiteral("7zz")), arguments, folder);
}

void BM_UnpackProjectAgainst7zz(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty()) {
        state.SkipWithError("7zz (Debian package 7zip) is not installed");
        return;
    }
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    const QString archive = work.filePath(QStringLiteral("Taverlin.vn6"));
    writeProject(source);
    // Packing "." from inside the source folder keeps the temporary path out of the member names.
    if (!run7zz({QStringLiteral("a"), QStringLiteral("-t7z"), archive, QStringLiteral(".")}, source)) {
        state.SkipWithError("7zz could not make the archive");
        return;
    }
    const QString unpack = QCoreApplication::applicationDirPath() + QStringLiteral("/archive_unpack");
    const QString ours = work.filePath(QStringLiteral("ours"));
    const QString inProcess = work.filePath(QStringLiteral("in-process"));
    const QString theirs = work.filePath(QStringLiteral("theirs"));
    bench_support::PairedTiming timing("ours", "7zz");
    double inProcessSeconds = 0;
    for (auto _ : state) {
        // Old output goes before the timer starts, so each extraction writes into a fresh folder
        // and the removal is not measured.
        QDir(ours).removeRecursively();
        QDir(inProcess).removeRecursively();
        QDir(theirs).removeRecursively();
        QElapsedTimer timer;
        timer.start();
        const bool oursDone = runProgram(unpack, {archive, ours});
        const double oursNow = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        const bool toolDone = run7zz({QStringLiteral("x"), archive, QStringLiteral("-o") + theirs, QStringLiteral("-y")});
        const double theirsNow = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        const int result =
            shell::SevenZipExtract({}, archive, QStringLiteral("*.*"), inProcess, shell::KeepPaths::Yes, shell::Recurse::Yes);
        inProcessSeconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!oursDone || !toolDone || result != 0) {
            state.SkipWithError("an extraction failed");
            return;
        }
        timing.add(state, oursNow, theirsNow);
    }
    state.counters["archive_MiB"] = static_cast<double>(QFileInfo(archive).size()) / (1024.0 * 1024.0);
    // Mean per iteration: 0.5 s summed over 10 iterations gives 50 ms.
    state.counters["ours_in_process_ms"] = inProcessSeconds * 1e3 / static_cast<double>(state.iterations());
    timing.report(state);
}

BENCHMARK(BM_UnpackProjectAgainst7zz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
