/*
 * Exercises a registry kept as INI files under the machine root. The tests open or create keys,
 * write and read typed values through them, and also look at the files directly, by path, inode
 * and error code. The mapping of Windows paths into the same root is checked as well. The fixture
 * gives each test a fresh root, so no key exists until the test makes it.
 */
#include "machine_root_fixture.h"
#include "platform/machine_root.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>

namespace {

using platform::Hive;
using platform::RegistryKey;

class RegistryTest : public MachineRootTest {};

TEST_F(RegistryTest, KeyIsAFileAndOpeningWithoutCreateFails)
{
    EXPECT_FALSE(RegistryKey::exists(Hive::LocalMachine, "Software\\Zemlor"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, "Software\\Zemlor", RegistryKey::Create::No));
    auto key = RegistryKey::open(Hive::LocalMachine, "Software\\Zemlor", RegistryKey::Create::IfMissing);
    ASSERT_TRUE(key);
    // The parts of the key's name become folders and the last one names the file: Software\Zemlor
    // ends as Software/Zemlor.ini below the hive's folder.
    EXPECT_EQ(key->filePath(), root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
    EXPECT_TRUE(RegistryKey::exists(Hive::LocalMachine, "software\\ZEMLOR")) << "key names ignore case";
}

TEST_F(RegistryTest, AKeyThatCannotBeMadeSaysWhichPathAndWhy)
{
    const QString hive = root() + "/registry/HKEY_LOCAL_MACHINE";
    // One obstacle to making the key: spoil puts it in place, path is the file the key would have,
    // and error is the errno value expected.
    struct Case {
        const char *name;
        std::function<void()> spoil;
        QString path;
        int error;
    } cases[] = {
        {"a file where a folder of the key should be",
         [&] {
             QDir().mkpath(hive);
             QFile(hive + "/Software").open(QIODevice::WriteOnly);
         },
         hive + "/Software/Morvane.ini", ENOTDIR},
        {"a link planted where the key's file should be, pointing nowhere",
         [&] {
             QDir().mkpath(hive + "/Software");
             // The link's name is taken although its target does not exist, so the failure
             // expected is EEXIST and not a missing file.
             QFile::link(root() + "/elsewhere/Morvane.ini", hive + "/Software/Morvane.ini");
         },
         hive + "/Software/Morvane.ini", EEXIST},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the obstacle of the case before. The plain file Software left by the first case
        // would keep the second from making a folder of that name.
        QDir(root() + "/registry").removeRecursively();
        c.spoil();
        const auto key = RegistryKey::create(Hive::LocalMachine, "Software\\Morvane");
        ASSERT_FALSE(key);
        // The error may name the key's file or a folder above it, so the reported path only has to
        // be a beginning of the full one. In the first case, for example, .../Software would pass
        // as well as .../Software/Morvane.ini.
        EXPECT_TRUE(c.path.startsWith(key.error().path)) << key.error().path.toStdString();
        EXPECT_EQ(key.error().error, c.error);
        EXPECT_FALSE(QFileInfo::exists(root() + "/elsewhere")) << "nothing is made through the link";
        const QString said = platform::writeFailureText(key.error(), false);
        EXPECT_EQ(said, "cannot write " + key.error().path + ": " + QString::fromLocal8Bit(std::strerror(c.error)));
    }
    // The skip leaves the test at this point; the cases above have already run for the superuser
    // too.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder";
    QDir(root() + "/registry").removeRecursively();
    QDir().mkpath(hive);
    // Without write permission the hive's folder can still be entered, but nothing can be made in
    // it. The first thing missing is the folder Software, so that is the path expected in the
    // error.
    ASSERT_TRUE(QFile::setPermissions(hive, QFile::ReadOwner | QFile::ExeOwner));
    const auto key = RegistryKey::create(Hive::LocalMachine, "Software\\Morvane");
    // Write permission is given back before the first assertion that can leave the test, so the
    // folder does not stay read-only when the check fails.
    QFile::setPermissions(hive, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().path, hive + "/Software");
    EXPECT_EQ(key.error().error, EACCES);
}

TEST_F(RegistryTest, TypedReadsFailOnMissingValues)
{
    auto key = RegistryKey::open(Hive::LocalMachine, "Software\\Zemlor", RegistryKey::Create::IfMissing);
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->readInteger("Flag"));
    EXPECT_FALSE(key->readString("FilePath"));
    ASSERT_TRUE(key->writeInteger("Flag", 2));
    ASSERT_TRUE(key->writeBool("Chinese", true));
    ASSERT_TRUE(key->writeString("ApplicationPath", "/opt/zemlor/"));
    // A second handle on the same key, reached with other letter case and a forward slash, must
    // see what the first one wrote.
    auto again = RegistryKey::open(Hive::LocalMachine, "SOFTWARE/zemlor", RegistryKey::Create::No);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->readInteger("flag"), 2);
    EXPECT_EQ(again->readBool("CHINESE"), true);
    EXPECT_EQ(again->readString("applicationpath"), "/opt/zemlor/");
    EXPECT_TRUE(again->deleteValue("Flag"));
    EXPECT_FALSE(again->valueExists("Flag"));
    EXPECT_FALSE(again->readInteger("ApplicationPath")) << "a text that is no integer fails the typed read";
}

// Orvex writes its path at every start; a value the key already holds is not saved again (each
// save replaces the file and flushes it to the disk), a changed one is.
TEST_F(RegistryTest, WritingTheValueAlreadyThereLeavesTheFileAlone)
{
    auto key = RegistryKey::open(Hive::LocalMachine, "Software\\Zemlor", RegistryKey::Create::IfMissing);
    ASSERT_TRUE(key);
    // Gives the inode number of the key's file, or 0 if it cannot be read. A save that replaces
    // the file shows as a new number even when the contents are the same, which comparing the text
    // would miss.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(key->filePath()).constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    ASSERT_TRUE(key->writeString("ApplicationPath", "/opt/zemlor/"));
    const ino_t saved = inode();
    ASSERT_NE(saved, ino_t{0});
    ASSERT_TRUE(key->writeString("ApplicationPath", "/opt/zemlor/"));
    EXPECT_EQ(inode(), saved) << "the same value again: the file stays as it was";
    ASSERT_TRUE(key->writeString("ApplicationPath", "/opt/other/"));
    EXPECT_NE(inode(), saved) << "a changed value is saved";
    EXPECT_EQ(key->readString("ApplicationPath"), "/opt/other/");
    ASSERT_TRUE(key->writeString("FilePath", ""));
    EXPECT_TRUE(key->valueExists("FilePath")) << "an empty value that was missing is written";
}

TEST_F(RegistryTest, WindowsPathsMapIntoTheRoot)
{
    // The drive letter becomes a lower-case folder, so d:\Data\Sub\A.db ends in
    // drive_d/Data/Sub/A.db. A path without a drive stays relative and only has its separators
    // changed.
    EXPECT_EQ(platform::windowsPath("C:\\Taverlin.vn6"), root() + "/drive_c/Taverlin.vn6");
    EXPECT_EQ(platform::windowsPath("d:\\Data\\Sub\\A.db"), root() + "/drive_d/Data/Sub/A.db");
    EXPECT_EQ(platform::windowsPath("RunDat\\UseData.mdb"), "RunDat/UseData.mdb");
    EXPECT_EQ(platform::systemFolder(), root() + "/drive_c/Windows/System32");
    EXPECT_EQ(platform::programFolder(), root() + "/program/");
    EXPECT_TRUE(platform::isInsideMachineRoot(root() + "/program/x"));
    // This path begins with the root's text but leads out of it, so comparing beginnings alone
    // would give the wrong answer.
    EXPECT_FALSE(platform::isInsideMachineRoot(root() + "/../elsewhere"));
    EXPECT_FALSE(platform::isInsideMachineRoot(""));
}

} // namespace
