/*
 * Starts real Orvex processes and checks what they leave behind: window marks, exit codes, the
 * message and event logs, the registry file and the folders of the machine root. A test prepares
 * the root first, starts a copy, waits for its instance mark and then closes it before looking at
 * what is written at exit. The mark can appear before the start-up work is finished, so results
 * that come later are polled against a deadline. Preparation must come before the start, because
 * Orvex reads its settings and handles its folders while starting.
 */
#include "orvex_process.h"
#include "tests/support/project_builder/package.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

namespace {

class OrvexStartup : public OrvexProcessTest {
protected:
    // A copy whose recent events go to a log of the test's own.
    QProcess *startWithEventLog()
    {
        // The variable is set in the test's own process just around start() and removed again, so
        // copies started later do not share the log.
        qputenv("ZEMLOR_EVENT_LOG", eventLog().toUtf8());
        QProcess *orvex = start();
        qunsetenv("ZEMLOR_EVENT_LOG");
        return orvex;
    }
    QString eventLog() const { return root_ + "/events.log"; }
    QString eventsText() const
    {
        // A log that does not exist yet reads as empty text, so the waiting loops can call this
        // before Orvex has written its first event.
        QFile log(eventLog());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};

TEST_F(OrvexStartup, NinthCopyWarnsAndEndsAndAFreedNumberIsTakenAgain)
{
    std::vector<QProcess *> copies;
    for (int n = 1; n <= 8; ++n) {
        copies.push_back(start());
        // Waiting for each mark before the next start makes the copies take the numbers 1 to 8 in
        // order. Started together, they could take them in any order, and copies[2] would not have
        // to be number 3.
        ASSERT_TRUE(waitForInstance(n)) << "copy " << n;
    }
    QProcess *ninth = start();
    ASSERT_TRUE(ninth->waitForFinished(15000));
    // Reaching the limit is a normal end with status 0, unlike a mark that cannot be written,
    // which ends with 1.
    EXPECT_EQ(ninth->exitCode(), 0);
    EXPECT_TRUE(messageLog().contains("caption=运行计数限制 | text=你已经同时运行了8个程序 ！ | buttons=Ok"));

    // The vector counts from 0, so this is copy 3. Its mark has to vanish with the process, or the
    // number would stay taken.
    ASSERT_TRUE(closeAndWait(copies[2]));
    EXPECT_FALSE(platform::WindowMark::exists("TZemDebugAboutFrm", "3"));
    start();
    ASSERT_TRUE(waitForInstance(3));
    EXPECT_TRUE(QFileInfo(root_ + "/drive_c/Windows/System32/Zemlor/Run3").isDir());
    // The mask keeps just the read rights of group and others; an empty result means that neither
    // has them.
    EXPECT_EQ(QFileInfo(root_ + "/drive_c/Windows/System32/Zemlor/Run3").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions{})
        << "the run folder is for the user alone";
}

struct LanguageCase {
    const char *name;
    QByteArray registry;
    const char *closeQuestion;
};

TEST_F(OrvexStartup, StartModeAndInterfaceLanguageFromTheRegistry)
{
    // Chinese counts only when Flag is there too: Chinese=1 alone still asks in English, as does
    // Flag alone.
    const LanguageCase cases[] = {
        {"simulation mode in Chinese", "Flag=0\nChinese=1\n", "text=是否退出程序 ？"},
        {"no Flag: panel mode, English even with Chinese set", "Chinese=1\n", "text=Exit or not ？"},
        {"Flag without Chinese: English", "Flag=2\n", "text=Exit or not ？"},
    };
    // Simulation mode loads the project at C:\Taverlin.vn6 and runs until it is closed; without
    // one it would end by itself.
    project_builder::ProjectPackage project;
    project.project.screens = {project_builder::Screen{.number = 1}};
    QDir().mkpath(root_ + "/drive_c");
    ASSERT_EQ(project_builder::WriteArchive((root_ + "/drive_c/Taverlin.vn6").toStdString(), project_builder::Members(project)), "");
    for (const LanguageCase &c : cases) {
        // The message log would otherwise still hold the question of the previous case, and a
        // wrong language could pass unnoticed.
        QFile::remove(messageLogPath());
        writeRegistry(c.registry);
        QProcess *orvex = start();
        ASSERT_TRUE(waitForInstance(1)) << c.name;
        // The copy must be gone before the next round, since each case waits for instance 1 again.
        // Closing through the window is what brings up the question.
        ASSERT_TRUE(closeWindowAndWait(orvex)) << c.name;
        EXPECT_TRUE(messageLog().contains(c.closeQuestion)) << c.name << ": " << messageLog().toStdString();
    }
}

TEST_F(OrvexStartup, KeyIsCreatedAtFirstStartAndApplicationPathWrittenAtTheNext)
{
    QProcess *first = start();
    ASSERT_TRUE(waitForInstance(1));
    ASSERT_TRUE(closeAndWait(first));
    EXPECT_TRUE(QFileInfo::exists(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini"));
    // The first start makes the key without the path, so two full runs are needed to see it
    // written.
    EXPECT_FALSE(registryText().contains("ApplicationPath"));
    QProcess *second = start();
    ASSERT_TRUE(waitForInstance(1));
    ASSERT_TRUE(closeAndWait(second));
    EXPECT_TRUE(registryText().contains("ApplicationPath=" + root_ + "/program/"));
}

TEST_F(OrvexStartup, AnsweringNoKeepsTheProgramRunningWithSettingsUnsaved)
{
    // One answer is supplied for one question: the first close is refused with it.
    QProcess *orvex = start("No");
    ASSERT_TRUE(waitForInstance(1));
    closeWindow(orvex);
    // closeWindow does not wait, so the log shows when the question has been answered. Checked
    // earlier, a running process would prove nothing.
    ASSERT_TRUE(waitForMessage("answer=No"));
    // False means that Orvex was still running after half a second, which is the result wanted
    // here.
    EXPECT_FALSE(orvex->waitForFinished(500));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/program/Orvex.ini"));
    ASSERT_TRUE(closeWindowAndWait(orvex)) << "the next question takes the default, Yes";
    EXPECT_TRUE(QFileInfo::exists(root_ + "/program/Orvex.ini"));
}

TEST_F(OrvexStartup, RunFolderIsEmptiedAtStart)
{
    const QString run1 = root_ + "/drive_c/Windows/System32/Zemlor/Run1";
    QDir().mkpath(run1 + "/old/deeper");
    // The temporary QFile creates an empty file and closes it at the end of the statement. It lies
    // two folders down, so the emptying has to go through the whole tree.
    QFile(run1 + "/old/deeper/GUI.bin").open(QIODevice::WriteOnly);
    QProcess *orvex = start();
    ASSERT_TRUE(waitForInstance(1));
    // The instance mark does not tell that the folder has been emptied yet, so the test gives it
    // up to 10 seconds.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && QFileInfo::exists(run1 + "/old"))
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(run1 + "/old"));
    ASSERT_TRUE(closeAndWait(orvex));
}

// In a machine root where the mark cannot be written Orvex said eight copies were running: it
// names the path and the reason now, and ends with a failure status.
TEST_F(OrvexStartup, AMarkThatCannotBeWrittenIsSaidAndNotTakenForEightCopies)
{
    const QString mark = root_ + "/run/TZemDebugAboutFrm@1.mark";
    // A folder cannot be opened for writing as a file, so making the mark fails with the system's
    // reason "Is a directory". This fails for root as well, where removed write rights would not.
    ASSERT_TRUE(QDir().mkpath(mark)) << "a folder where the mark file goes";
    QProcess *orvex = start();
    ASSERT_TRUE(orvex->waitForFinished(15000));
    EXPECT_EQ(orvex->exitCode(), 1);
    EXPECT_TRUE(messageLog().contains("text=cannot write " + mark + ": Is a directory")) << messageLog().toStdString();
    EXPECT_FALSE(messageLog().contains(QStringLiteral("8个程序")));
}

// A run folder made a link to another folder of the root had that folder emptied and set to
// 0700: the link is refused with an event, and the folder it points to keeps its files and mode.
TEST_F(OrvexStartup, ARunFolderThatIsALinkIsNeitherEmptiedNorChanged)
{
    const QString other = root_ + "/program/RunDat";
    ASSERT_TRUE(QDir().mkpath(other));
    {
        // The inner block closes the file before Orvex starts, so its bytes are on disk by then.
        QFile kept(other + "/UseData.mdb");
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        ASSERT_EQ(kept.write("users"), 5);
    }
    // This is mode 0750. The group's read right serves as a marker: setting the run folder's 0700
    // through the link would remove it.
    ASSERT_TRUE(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString zemlor = root_ + "/drive_c/Windows/System32/Zemlor";
    ASSERT_TRUE(QDir().mkpath(zemlor));
    ASSERT_TRUE(QFile::link(other, zemlor + "/Run1"));
    QProcess *orvex = startWithEventLog();
    ASSERT_TRUE(waitForInstance(1));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && !eventsText().contains("Run folder is a link or could not be made"))
        QThread::msleep(20);
    EXPECT_TRUE(eventsText().contains("Run folder is a link or could not be made: " + zemlor + "/Run1")) << eventsText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + "/UseData.mdb")) << "the link's target is not emptied";
    EXPECT_EQ(QFileInfo(other).permissions() & QFileDevice::ReadGroup, QFileDevice::ReadGroup) << "nor given the run folder's mode";
    ASSERT_TRUE(closeAndWait(orvex));
    // Checked again after the exit, because closing handles the run folder a second time.
    EXPECT_TRUE(QFileInfo::exists(other + "/UseData.mdb")) << "nor emptied at exit";
}

// A FIFO planted as Orvex.ini held Orvex before its window, deaf to SIGTERM, and RunDat made a
// link had the databases and record files made in the folder it points to, without a word. The
// window comes, each refusal is a recent event naming the file, and nothing is made there.
TEST_F(OrvexStartup, AFifoSettingsFileAndALinkedDataFolderAreRefusedWithEvents)
{
    const QString program = root_ + "/program";
    ASSERT_TRUE(QDir().mkpath(program));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The wait for the instance below would then run out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(program + "/Orvex.ini").constData(), 0600), 0);
    const QString elsewhere = root_ + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, program + "/RunDat"));
    QProcess *orvex = startWithEventLog();
    ASSERT_TRUE(waitForInstance(1)) << "the window comes";
    const QString expected[] = {
        "The settings file is no regular file (a link, FIFO or device); it is neither read nor written: " + program + "/Orvex.ini",
        "Data folder is a link or no folder; no records or databases are written to it: " + program + "/RunDat/",
        "User database failed to open: cannot open " + program + "/RunDat/UseData.mdb: its folder is a link",
        "The memo book failed to open: cannot open " + program + "/RunDat/RunMemo.mdb: its folder is a link",
    };
    QDeadlineTimer deadline(15000);
    // The log is read once per call and all four texts are looked for in that copy. The loop ends
    // when the last one has arrived, in whatever order they come.
    const auto allSaid = [&] {
        const QString text = eventsText();
        return std::ranges::all_of(expected, [&](const QString &e) { return text.contains(e); });
    };
    while (!deadline.hasExpired() && !allSaid())
        QThread::msleep(20);
    // Each text is checked by itself after the wait, so a failure names the event that did not
    // come.
    for (const QString &e : expected)
        EXPECT_TRUE(eventsText().contains(e)) << e.toStdString() << "\n" << eventsText().toStdString();
    ASSERT_TRUE(closeAndWait(orvex));
    // Looked at after the exit, so files made through the link while closing would be found too.
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo(program + "/Orvex.ini").isFile()) << "the FIFO is not replaced by a saved file";
}

} // namespace

namespace {

TEST_F(OrvexStartup, AClientsRecordsOutliveTheRunFolderAcrossARestart)
{
    // Flag=2 starts Orvex as a client, the mode that gets a data folder next to its run folder.
    writeRegistry("Flag=2\n");
    const QString system = root_ + "/drive_c/Windows/System32/Zemlor";
    QProcess *first = start();
    ASSERT_TRUE(waitForInstance(1));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !QFileInfo(system + "/Data1").isDir())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo(system + "/Data1").isDir()) << "a client's data folder of its own";
    EXPECT_EQ(QFileInfo(system + "/Data1").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions{});
    // What a record buffer would have written during the session.
    QFile record(system + "/Data1/Buffer1.db");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("records");
    record.close();
    ASSERT_TRUE(closeAndWait(first));
    // The second copy takes number 1 again and so uses the same folders. Its start empties Run1,
    // but Data1 must come through with the file's contents unchanged.
    QProcess *second = start();
    ASSERT_TRUE(waitForInstance(1));
    ASSERT_TRUE(closeAndWait(second));
    QFile kept(system + "/Data1/Buffer1.db");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("records"));
}

} // namespace
