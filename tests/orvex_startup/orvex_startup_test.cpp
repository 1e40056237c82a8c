#include "orvex_process.h"
#include "tests/support/project_builder/package.h"

#include <QFileInfo>

namespace {

class OrvexStartup : public OrvexProcessTest {};

TEST_F(OrvexStartup, NinthCopyWarnsAndEndsAndAFreedNumberIsTakenAgain)
{
    std::vector<QProcess *> copies;
    for (int n = 1; n <= 8; ++n) {
        copies.push_back(start());
        ASSERT_TRUE(waitForInstance(n)) << "copy " << n;
    }
    QProcess *ninth = start();
    ASSERT_TRUE(ninth->waitForFinished(15000));
    EXPECT_EQ(ninth->exitCode(), 0);
    EXPECT_TRUE(messageLog().contains("caption=运行计数限制 | text=你已经同时运行了8个程序 ！ | buttons=Ok"));

    ASSERT_TRUE(closeAndWait(copies[2]));
    EXPECT_FALSE(platform::WindowMark::exists("TZemDebugAboutFrm", "3"));
    start();
    ASSERT_TRUE(waitForInstance(3));
    EXPECT_TRUE(QFileInfo(root_ + "/drive_c/Windows/System32/Zemlor/Run3").isDir());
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
        QFile::remove(messageLogPath());
        writeRegistry(c.registry);
        QProcess *orvex = start();
        ASSERT_TRUE(waitForInstance(1)) << c.name;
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
    EXPECT_FALSE(registryText().contains("ApplicationPath"));
    QProcess *second = start();
    ASSERT_TRUE(waitForInstance(1));
    ASSERT_TRUE(closeAndWait(second));
    EXPECT_TRUE(registryText().contains("ApplicationPath=" + root_ + "/program/"));
}

TEST_F(OrvexStartup, AnsweringNoKeepsTheProgramRunningWithSettingsUnsaved)
{
    QProcess *orvex = start("No");
    ASSERT_TRUE(waitForInstance(1));
    closeWindow(orvex);
    ASSERT_TRUE(waitForMessage("answer=No"));
    EXPECT_FALSE(orvex->waitForFinished(500));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/program/Orvex.ini"));
    ASSERT_TRUE(closeWindowAndWait(orvex)) << "the next question takes the default, Yes";
    EXPECT_TRUE(QFileInfo::exists(root_ + "/program/Orvex.ini"));
}

TEST_F(OrvexStartup, RunFolderIsEmptiedAtStart)
{
    const QString run1 = root_ + "/drive_c/Windows/System32/Zemlor/Run1";
    QDir().mkpath(run1 + "/old/deeper");
    QFile(run1 + "/old/deeper/GUI.bin").open(QIODevice::WriteOnly);
    QProcess *orvex = start();
    ASSERT_TRUE(waitForInstance(1));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && QFileInfo::exists(run1 + "/old"))
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(run1 + "/old"));
    ASSERT_TRUE(closeAndWait(orvex));
}

} // namespace

namespace {

TEST_F(OrvexStartup, AClientsRecordsOutliveTheRunFolderAcrossARestart)
{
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
    QProcess *second = start();
    ASSERT_TRUE(waitForInstance(1));
    ASSERT_TRUE(closeAndWait(second));
    QFile kept(system + "/Data1/Buffer1.db");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("records"));
}

} // namespace
