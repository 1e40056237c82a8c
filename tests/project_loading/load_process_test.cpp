// Orvex started in simulation mode on a built project: a good project runs until it is closed and
// keeps its registers; a project that cannot load ends the program by itself, asking nothing.
#include "tests/orvex_startup/orvex_process.h"
#include "tests/project_loading/package_folder.h"

#include <QFileInfo>

#include <csignal>
#include <functional>

namespace {

namespace pb = project_builder;

// Runs the real program against a project archive placed on its simulated C: drive and judges it
// from outside. A test writes or spoils the archive, starts the process, waits for it to unpack or
// end, and then reads the traces it left: the message log, the event log, the retained register
// file and the settings. These paths lie under root_, so what one run leaves is there for the next
// unless a test removes it. Two tests follow a project that loads, ended by a window close or by a
// signal, and the last follows projects that cannot load.
class SimulationLoad : public OrvexProcessTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below already use its folder and its
        // registry writer.
        OrvexProcessTest::SetUp();
        // Names the file that events() reads back. It has to be in the environment before a test
        // starts the program.
        qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
        writeRegistry("Flag=0\n");
        QDir().mkpath(root_ + "/drive_c");
    }
    void TearDown() override
    {
        OrvexProcessTest::TearDown();
        // The environment belongs to the whole test process, so a variable left set would reach
        // tests that run later.
        qunsetenv("ZEMLOR_EVENT_LOG");
    }
    QString archive() const { return root_ + "/drive_c/Taverlin.vn6"; }
    QString runFolder() const { return root_ + "/drive_c/Windows/System32/Zemlor/Run1"; }
    QString retainedFile() const { return root_ + "/program/Link1.Dat"; }
    void writeProject(const pb::ProjectPackage &package) const
    {
        // WriteArchive answers with an error text, and an empty one means success. ASSERT_EQ needs
        // a function returning void, and a failure leaves this helper only.
        ASSERT_EQ(pb::WriteArchive(archive().toStdString(), pb::Members(package)), "");
    }
    QString events() const
    {
        QFile f(root_ + "/events.log");
        // A log that cannot be opened reads as empty text, so a check for an expected event fails
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(SimulationLoad, AGoodProjectRunsUntilClosedAndItsRegistersAreKept)
{
    writeProject(loading_test::oneScreenPackage());
    QProcess *orvex = start();
    ASSERT_TRUE(waitForInstance(1));
    // The load runs in the main thread: once the archive is unpacked, a close waits behind it.
    QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(runFolder() + "/GUI.bin") && !deadline.hasExpired())
        QThread::msleep(20);
    // The loop above ends on the file or on the deadline; this tells the two apart.
    ASSERT_TRUE(QFileInfo::exists(runFolder() + "/GUI.bin"));
    EXPECT_EQ(orvex->state(), QProcess::Running);
    ASSERT_TRUE(closeWindowAndWait(orvex));
    // The question ends in a full-width question mark, so an ASCII one would not match the log.
    EXPECT_TRUE(messageLog().contains("text=Exit or not ？")) << messageLog().toStdString();
    EXPECT_FALSE(messageLog().contains("failure")) << messageLog().toStdString();
    // The test puts no Link1.Dat in place, so this event shows that the program tried to read one
    // at its start.
    EXPECT_TRUE(events().contains("Link1.Dat Is no register data!")) << "the retained registers are read first";
    // QFileInfo gives size 0 for a missing file, so this one check covers both a file never
    // written and one of the wrong length.
    EXPECT_TRUE(QFileInfo(retainedFile()).size() == 189862) << "a shown project keeps its registers at exit";
}

struct EndingSignal {
    const char *name;
    int signal;
};

// A logout (SIGHUP), a shutdown or a kill (SIGTERM) and Ctrl+C (SIGINT) end Orvex as the remote
// shutdown does: nobody is there to answer a question, and the registers are kept all the same.
TEST_F(SimulationLoad, AnEndingSignalAsksNothingAndKeepsTheRegisters)
{
    writeProject(loading_test::oneScreenPackage());
    const EndingSignal cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const EndingSignal &c : cases) {
        SCOPED_TRACE(c.name);
        // The three files go before each start, so the checks below can only be met by what this
        // round writes, not by the round before.
        QFile::remove(messageLogPath());
        QFile::remove(retainedFile());
        QFile::remove(root_ + "/program/Orvex.ini");
        // Scripted "No": a question asked after all would keep the program running.
        QProcess *orvex = start("No");
        ASSERT_TRUE(waitForInstance(1));
        QDeadlineTimer deadline(15000);
        while (!QFileInfo::exists(runFolder() + "/GUI.bin") && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(runFolder() + "/GUI.bin"));
        ASSERT_EQ(::kill(static_cast<pid_t>(orvex->processId()), c.signal), 0);
        ASSERT_TRUE(orvex->waitForFinished(20000)) << "still running after the signal";
        // A process killed by the signal's default action would be reported as CrashExit.
        // NormalExit shows that the program took the signal and left by its own path.
        EXPECT_EQ(orvex->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvex->exitCode(), 0);
        EXPECT_FALSE(messageLog().contains("Exit or not")) << messageLog().toStdString();
        EXPECT_EQ(QFileInfo(retainedFile()).size(), 189862) << "a shown project keeps its registers";
        EXPECT_TRUE(QFileInfo::exists(root_ + "/program/Orvex.ini")) << "the settings are written";
        EXPECT_FALSE(platform::WindowMark::exists("TZemDebugAboutFrm", "1"));
    }
}

// One way to spoil the archive. prepare gets the archive path and leaves there what the program is
// to find, or nothing; message is a part of the log text expected afterwards.
struct BadProject {
    const char *name;
    std::function<void(const QString &archive)> prepare;
    const char *message;
};

// No window is closed and no signal is sent here: the process has to finish within 20 seconds by
// itself.
TEST_F(SimulationLoad, AProjectThatCannotLoadEndsTheProgramWithItsMessageAndNothingRunning)
{
    // Builds a valid archive except for the header bytes poked, given as pairs of offset and
    // value. {36, 7} sets byte 36 to 7, one past the highest font table start the loader accepts.
    const auto writeWith = [](const QString &path, std::vector<std::pair<size_t, uint8_t>> pokes) {
        pb::ProjectPackage p = loading_test::oneScreenPackage();
        p.project.header.pokes = std::move(pokes);
        ASSERT_EQ(pb::WriteArchive(path.toStdString(), pb::Members(p)), "");
    };
    const BadProject cases[] = {
        {"no archive at the simulation path", [](const QString &) {},
         // The log writes a backslash doubled.
         "text=Can not find C:\\\\Taverlin.vn6 You did not compile the project!"},
        {"an archive that is not one",
         [](const QString &a) { loading_test::writeBytes(a, loading_test::bytesOf(QByteArray("not an archive"))); },
         "text=Open file failed!"},
        {"a font table start past the font steps", [&](const QString &a) { writeWith(a, {{36, 7}}); }, "text=Initialize failure!"},
        {"a GUI.bin shorter than its header",
         [](const QString &a) {
             // The built GUI.bin is switched off first, so the 100-byte one is the only member of
             // that name.
             pb::ProjectPackage p;
             p.withGuiBin = false;
             p.extra.push_back({"GUI.bin", std::vector<uint8_t>(100, 0)});
             ASSERT_EQ(pb::WriteArchive(a.toStdString(), pb::Members(p)), "");
         },
         "text=Initialize failure!"},
    };
    for (const BadProject &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(messageLogPath());
        // The first case writes nothing and depends on this removal to find no archive.
        QFile::remove(archive());
        c.prepare(archive());
        QProcess *orvex = start();
        ASSERT_TRUE(orvex->waitForFinished(20000)) << "the program ends by itself";
        // A failed load still exits with 0; the reason is found in the message log only.
        EXPECT_EQ(orvex->exitCode(), 0);
        EXPECT_TRUE(messageLog().contains(c.message)) << messageLog().toStdString();
        EXPECT_FALSE(messageLog().contains("Exit or not")) << "the close asks nothing";
        EXPECT_FALSE(QFileInfo::exists(retainedFile())) << "no project was shown, so no registers are saved";
    }
}

} // namespace
