// A logout (SIGHUP), a shutdown or a kill (SIGTERM) and Ctrl+C in a terminal (SIGINT) end every
// program as its own Exit does: it leaves with status 0 after what its close stores has been stored.
#include "tests/orvex_startup/orvex_process.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <functional>

namespace {

// Adds file lookups and polling to the process fixture. The programs run as separate processes, so
// the test sees their state only through the files they write, the window mark and their exit.
class ProgramSignals : public OrvexProcessTest {
protected:
    // Maps a registry key to the file that holds it: keyFile("Morvane") is
    // registry/HKEY_LOCAL_MACHINE/Software/Morvane.ini under root_.
    QString keyFile(const QString &name) const { return root_ + "/registry/HKEY_LOCAL_MACHINE/Software/" + name + ".ini"; }
    // Gives empty text for a file that cannot be opened, so a condition polled before the program
    // has created its file is simply false.
    QString text(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Polls until the condition holds, the time is up or the process has ended; a program that
    // dies at startup thus fails the test early instead of using up the full 20 seconds.
    bool waitUntil(const std::function<bool()> &condition, QProcess *process, int ms = 20000) const
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && process->state() == QProcess::Running) {
            if (condition())
                return true;
            // Serves as the pause between polls and also lets QProcess notice the end of the
            // process; with a plain sleep and no event loop, state() would stay at Running.
            process->waitForFinished(20);
        }
        // One last look catches a condition that became true after the last poll, so the result
        // can be true even when the process has already ended.
        return condition();
    }
    // The file is flushed and closed when the function returns, so a program launched afterwards
    // finds the whole request.
    void putOnClipboard(const QByteArray &request) const
    {
        QDir().mkpath(root_ + "/run");
        QFile file(root_ + "/run/clipboard.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(request);
    }
};

// One program's way through the test: `start` launches it, `up` is polled until it holds, and
// `stored` is asked once, after the process has ended.
struct ProgramCase {
    const char *program;
    // Starts it; the program is up (its signal handlers in place) once `up` holds.
    std::function<QProcess *()> start;
    std::function<bool()> up;
    // What its close stores, there once it has ended.
    std::function<bool()> stored;
};

TEST_F(ProgramSignals, TermAndIntEndEveryProgramAsItsExitDoes)
{
    // The server is started with port 0, which lets the system choose a free port, so the pattern
    // accepts any number.
    static const QRegularExpression listening(QStringLiteral("Open TCP\\d+ PortSucceed"));
    const ProgramCase programs[] = {
        {"Merlo_Server",
         [this] {
             QProcessEnvironment env = programEnvironment();
             env.insert("ZEMLOR_LINK_LOG", root_ + "/link.log");
             return launch("Merlo_Server", {"--port", "0"}, env);
         },
         [this] { return text(root_ + "/link.log").contains(listening); },
         [this] { return registryText().contains("A6_COM=7"); }},
        {"Orvex", [this] { return start(); },
         [] { return platform::WindowMark::exists("TZemDebugAboutFrm", "1"); },
         [this] { return QFileInfo::exists(root_ + "/program/Orvex.ini"); }},
        {"Folivo",
         [this] {
             putOnClipboard("OPExport#E0\r\nList\r\n1\r\n/nowhere/Buffer1.db\r\n0\r\n");
             return launch("Folivo", {}, programEnvironment());
         },
         [this] { return QFileInfo::exists(keyFile("OPFolivo")); },
         [this] { return text(keyFile("OPFolivo")).contains("CaptionFontsize="); }},
        {"Dabrin", [this] { return launch("Dabrin", {}, programEnvironment()); },
         [this] { return QFileInfo::exists(keyFile("vn_Dabrin_")); },
         [this] { return text(keyFile("vn_Dabrin_")).contains("N2="); }},
        {"Morvane", [this] { return launch("Morvane", {}, programEnvironment()); },
         [this] { return QFileInfo::exists(keyFile("Morvane")); },
         [this] { return text(keyFile("Morvane")).contains("IP="); }},
    };
    const std::pair<int, const char *> endingSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const auto &[signal, signalName] : endingSignals) {
        for (const ProgramCase &c : programs) {
            const std::string name = std::string(c.program) + " on " + signalName;
            // What an earlier round stored must go first. Otherwise the Morvane.ini left by the
            // SIGTERM round would make `up` true at once in the SIGHUP round, and `stored` true
            // without anything having been saved.
            QDir(root_ + "/registry").removeRecursively();
            QDir(root_ + "/program").removeRecursively();
            QFile::remove(root_ + "/link.log");
            QProcess *process = c.start();
            // The signal may only be sent once the program is up: before its handlers are in
            // place, the default action would kill it.
            ASSERT_TRUE(waitUntil([&] { return c.up(); }, process)) << name << ": did not come up";
            ASSERT_EQ(::kill(static_cast<pid_t>(process->processId()), signal), 0) << name;
            ASSERT_TRUE(process->waitForFinished(30000)) << name << ": still running after the signal";
            // Qt reports a process killed by a signal as CrashExit, so NormalExit shows that the
            // program handled the signal and left by itself. The exit code below only has a
            // meaning together with this.
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << name;
            EXPECT_EQ(process->exitCode(), 0) << name;
            EXPECT_TRUE(c.stored()) << name << ": its close did not store its settings";
        }
    }
}

} // namespace
