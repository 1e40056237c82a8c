// The modes of what the programs make under the machine root, whatever umask they were started with.
#include "platform/access_database.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 07777;
    return status.st_mode & 07777;
}

// A root made by the test itself under umask 000, as another user's planted or an earlier start's
// loose folder would be.
class MachineRootModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + "/root";
        qputenv("ZEMLOR_ROOT", root_.toUtf8());
        before_ = ::umask(0);
    }
    void TearDown() override
    {
        ::umask(before_);
        qunsetenv("ZEMLOR_ROOT");
    }

    QTemporaryDir dir_;
    QString root_;
    mode_t before_ = 022;
};

// Under umask 000 the program, data and run folders were made 0777 and the INI files, logs and
// the password database 0666: another local user could read the hashes or plant links.
TEST_F(MachineRootModes, FoldersAndFilesAreMadePrivateUnderAnyUmask)
{
    const QString program = platform::programFolder();
    const QString run = platform::runtimeFolder();
    const QString system = platform::systemFolder();
    platform::IniFile ini(program + "Orvex.ini");
    ini.writeString("Configure", "LinkHost", "Localhost");
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(QDir().mkpath(program + "RunDat"));
    const QString users = program + "RunDat/UseData.mdb";
    ASSERT_TRUE(platform::AccessDatabase::open(users, platform::userDataSchema()));
    auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, "Software\\Zemlor", platform::RegistryKey::Create::IfMissing);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->writeBool("Chinese", true));
    QFile log(run + "clipboard");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();

    const struct {
        const char *name;
        QString path;
        mode_t mode;
    } cases[] = {
        {"the machine root", root_, 0700},
        {"the program folder", program, 0700},
        {"the run-time folder", run, 0700},
        {"the system folder", system, 0700},
        {"RunDat", program + "RunDat", 0700},
        {"Orvex.ini", program + "Orvex.ini", 0600},
        {"UseData.mdb", users, 0600},
        {"a registry key", key->filePath(), 0600},
        {"a file of the run-time folder", run + "clipboard", 0600},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modeOf(c.path), c.mode) << c.name << ": " << c.path.toStdString();
    EXPECT_TRUE(platform::registryChineseUI()) << "the language the programs share reads back";
}

TEST_F(MachineRootModes, ARootLeftOpenByAnEarlierStartIsClosedToOthers)
{
    ASSERT_TRUE(QDir().mkpath(root_ + "/program"));
    ASSERT_EQ(::chmod(QFile::encodeName(root_).constData(), 0777), 0);
    EXPECT_EQ(platform::machineRoot(), QDir::cleanPath(root_));
    EXPECT_EQ(modeOf(root_), 0700u);
}

} // namespace
