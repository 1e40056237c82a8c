// The database a table names, backups and restores over real files: copies byte for byte, and a
// refused or failed restore keeps the old file whole and leaves no temporary behind.
#include "records/db_backup/db_backup.h"
#include "records/record_file/record_file_writer.h"
#include "tests/records/file_bytes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace records {
namespace {

using records_test::bytesOf;
using records_test::writeBytes;

namespace fs = std::filesystem;
using Code = BackupError::Code;

TEST(DatabasePath, FromTheMarkerOrTheTableDescription)
{
    const struct {
        const char *name;
        std::string text;
        std::optional<std::string> path;
    } cases[] = {
        {"marker and semicolon", "FileName:C:\\Data\\Buffer1.db;Other:1", "C:\\Data\\Buffer1.db"},
        {"semicolon as the last character", "x FileName:C:\\Data\\Buffer1.db;", "C:\\Data\\Buffer1.db"},
        {"marker without a semicolon", "FileName:C:\\Data\\Buffer1.db", std::nullopt},
        {"record table description", "11\r\n/r/RunDat/Buffer3.db\r\n0\r\n3\r\n000000\r\n", "/r/RunDat/Buffer3.db"},
        {"alarm table description", "3\r\n/r/RunDat/Alarm.db\r\n2\r\n", "/r/RunDat/Alarm.db"},
        {"recipe table: the count line alone", "5\r\n", std::nullopt},
        {"an unknown kind line", "3\r\n/r/RunDat/Alarm.db\r\n7\r\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(databasePathOfDescription(c.text), c.path) << c.name;
    EXPECT_EQ(recordKindOfFile("/r/RunDat/Alarm.db"), RecordKind::Alarm);
    EXPECT_EQ(recordKindOfFile("/r/RunDat/Buffer12_20240131.db"), RecordKind::Buffer);
}

class BackupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "db-backup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        data_ = root_ / "RunDat";
        fs::create_directories(data_);
        fs::create_directories(root_ / "usb");
        for (uint16_t i = 0; i < 5; ++i)
            ASSERT_TRUE(appendBufferRecord(data_ / "Buffer1.db", time_, {i}));
        for (uint8_t i = 0; i < 3; ++i)
            ASSERT_TRUE(appendAlarmRecord(data_ / "Alarm.db", time_, i, u"报警"));
    }
    void TearDown() override { fs::remove_all(root_); }

    // Whatever a copy left beside its target.
    static std::vector<std::string> namesIn(const fs::path &folder)
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const RecordTime time_{2024, 1, 31, 8, 5, 9};
    fs::path root_;
    fs::path data_;
};

TEST_F(BackupFiles, BackupThenRestoreRoundTripsByteForByte)
{
    const auto original = bytesOf(data_ / "Buffer1.db");
    const fs::path saved = root_ / "usb" / "saved.db";
    std::vector<uint64_t> progress;
    ASSERT_TRUE(backupDatabase(data_ / "Buffer1.db", saved, data_, [&](uint64_t done, uint64_t) { progress.push_back(done); }));
    EXPECT_EQ(bytesOf(saved), original);
    EXPECT_EQ(progress.back(), original.size());

    // The buffer goes on; then the saved state comes back, and a backup over an older one replaces it.
    ASSERT_TRUE(appendBufferRecord(data_ / "Buffer1.db", time_, {9}));
    const auto grown = bytesOf(data_ / "Buffer1.db");
    const auto restored = restoreDatabase(saved, data_ / "Buffer1.db", data_);
    ASSERT_TRUE(restored) << restored.error().text;
    EXPECT_EQ(*restored, 5u);
    EXPECT_EQ(bytesOf(data_ / "Buffer1.db"), original);
    ASSERT_TRUE(backupDatabase(data_ / "Alarm.db", saved, data_));
    EXPECT_EQ(bytesOf(saved), bytesOf(data_ / "Alarm.db"));
    EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db"}));
    EXPECT_EQ(namesIn(root_ / "usb"), (std::vector<std::string>{"saved.db"}));
    EXPECT_NE(grown, original);
}

// Each refusal carries its reason in both languages, for the interface in use: the path the user
// chose (not the copy that was checked) and what is wrong, with the system's own text as it is.
TEST_F(BackupFiles, EveryRefusalIsWordedInBothLanguages)
{
    auto otherTag = bytesOf(data_ / "Buffer1.db");
    otherTag[20] ^= 1;
    auto partial = bytesOf(data_ / "Buffer1.db");
    partial.resize(partial.size() - 5);
    auto noTimes = bytesOf(data_ / "Buffer1.db");
    noTimes[32 + 6] = 13;
    const fs::path chosen = root_ / "usb" / "chosen.db";
    const std::string c = chosen.string();
    const auto restoreOf = [&](std::vector<uint8_t> bytes, fs::path database) {
        return [this, chosen, bytes = std::move(bytes), database = std::move(database)] {
            writeBytes(chosen, bytes);
            return restoreDatabase(chosen, database, data_).error();
        };
    };
    const std::string outside = (root_ / "usb" / "Buffer1.db").string();
    const struct {
        const char *name;
        std::function<BackupError()> run;
        std::string chinese;
        std::string english;
    } cases[] = {
        {"an alarm history onto a record buffer", restoreOf(bytesOf(data_ / "Alarm.db"), data_ / "Buffer1.db"),
         c + " 不是记录缓冲文件: ", c + " is no record buffer file: "},
        {"a record buffer onto the alarm history", restoreOf(bytesOf(data_ / "Buffer1.db"), data_ / "Alarm.db"),
         c + " 不是报警历史文件: ", c + " is no alarm history file: "},
        {"another tag", restoreOf(otherTag, data_ / "Buffer1.db"), c + " 不是记录缓冲文件: 文件头不同",
         c + " is no record buffer file: its header differs"},
        {"a partial record", restoreOf(partial, data_ / "Buffer1.db"), c + " 不是记录缓冲文件: 其大小不是 32 字节记录的整数倍",
         c + " is no record buffer file: its size is not whole records of 32 bytes"},
        {"records without dates", restoreOf(noTimes, data_ / "Buffer1.db"), c + " 不是记录缓冲文件: 第 0 条记录没有时间戳",
         c + " is no record buffer file: record 0 holds no time stamp"},
        {"a source that is not there", [&] { return restoreDatabase(root_ / "gone.db", data_ / "Buffer1.db", data_).error(); },
         "无法打开 " + (root_ / "gone.db").string() + ": " + std::strerror(ENOENT),
         "cannot open " + (root_ / "gone.db").string() + ": " + std::strerror(ENOENT)},
        {"a database outside the data folder", restoreOf(bytesOf(data_ / "Buffer1.db"), root_ / "usb" / "Buffer1.db"),
         outside + " 不是数据目录 " + data_.string() + " 中的记录文件",
         outside + " is no record file of the data folder " + data_.string()},
        {"a backup of a database not yet made", [&] { return backupDatabase(data_ / "Buffer7.db", root_ / "usb" / "b.db", data_).error(); },
         "没有数据库文件 " + (data_ / "Buffer7.db").string(), "no database file " + (data_ / "Buffer7.db").string()},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const BackupError error = k.run();
        EXPECT_EQ(error.chineseText.substr(0, k.chinese.size()), k.chinese);
        EXPECT_EQ(error.text.substr(0, k.english.size()), k.english);
        EXPECT_NE(error.chineseText, error.text);
    }
}

TEST_F(BackupFiles, WrongFilesAreRefusedAndTheOldFileKept)
{
    auto otherTag = bytesOf(data_ / "Buffer1.db");
    otherTag[20] ^= 1;
    auto partial = bytesOf(data_ / "Buffer1.db");
    partial.resize(partial.size() - 5);
    std::vector<uint8_t> noTimes = bytesOf(data_ / "Buffer1.db");
    noTimes[32 + 6] = 13;   // month 13 in the first record
    const struct {
        const char *name;
        fs::path database;
        std::vector<uint8_t> source;
        Code code;
    } cases[] = {
        {"an alarm history onto a record buffer", data_ / "Buffer1.db", bytesOf(data_ / "Alarm.db"), Code::NotRecordFile},
        {"a record buffer onto the alarm history", data_ / "Alarm.db", bytesOf(data_ / "Buffer1.db"), Code::NotRecordFile},
        {"another tag", data_ / "Buffer1.db", otherTag, Code::NotRecordFile},
        {"a partial record at the end", data_ / "Buffer1.db", partial, Code::NotRecordFile},
        {"records without dates", data_ / "Buffer1.db", noTimes, Code::NotRecordFile},
        {"an empty file", data_ / "Buffer1.db", {}, Code::NotRecordFile},
        {"some other file", data_ / "Buffer1.db", std::vector<uint8_t>(96, 'x'), Code::NotRecordFile},
        {"a database outside the data folder", root_ / "usb" / "Buffer1.db", bytesOf(data_ / "Buffer1.db"),
         Code::OutsideFolder},
        {"a database named through ..", data_ / ".." / "usb" / "Buffer1.db", bytesOf(data_ / "Buffer1.db"),
         Code::OutsideFolder},
    };
    const auto buffer = bytesOf(data_ / "Buffer1.db");
    const auto alarms = bytesOf(data_ / "Alarm.db");
    for (const auto &c : cases) {
        const fs::path source = root_ / "usb" / "chosen.db";
        writeBytes(source, c.source);
        const auto result = restoreDatabase(source, c.database, data_);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().text;
        EXPECT_FALSE(result.error().text.empty()) << c.name;
        EXPECT_EQ(bytesOf(data_ / "Buffer1.db"), buffer) << c.name;
        EXPECT_EQ(bytesOf(data_ / "Alarm.db"), alarms) << c.name;
        EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db"})) << c.name;
    }
}

TEST_F(BackupFiles, FailedCopiesKeepWhatWasThere)
{
    const auto buffer = bytesOf(data_ / "Buffer1.db");
    // A link in the data folder that points elsewhere is no record file of it.
    fs::create_symlink(root_ / "usb" / "elsewhere.db", data_ / "Buffer2.db");
    const auto linked = restoreDatabase(data_ / "Buffer1.db", data_ / "Buffer2.db", data_);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().code, Code::OutsideFolder);
    EXPECT_FALSE(fs::exists(root_ / "usb" / "elsewhere.db"));
    fs::remove(data_ / "Buffer2.db");

    const auto missingSource = restoreDatabase(root_ / "usb" / "gone.db", data_ / "Buffer1.db", data_);
    ASSERT_FALSE(missingSource);
    EXPECT_EQ(missingSource.error().code, Code::Unreadable);
    const auto missingDatabase = backupDatabase(data_ / "Buffer7.db", root_ / "usb" / "saved.db", data_);
    ASSERT_FALSE(missingDatabase);
    EXPECT_EQ(missingDatabase.error().code, Code::NoDatabase);
    const auto noFolder = backupDatabase(data_ / "Buffer1.db", root_ / "nowhere" / "saved.db", data_);
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error().code, Code::Unwritable);
    EXPECT_EQ(bytesOf(data_ / "Buffer1.db"), buffer);
    EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db"}));
    EXPECT_TRUE(namesIn(root_ / "usb").empty());
}

// A project's table description names the file to back up: it may not name one outside the data
// folder, by path or through a link.
TEST_F(BackupFiles, ABackupReadsOnlyRecordFilesOfTheDataFolder)
{
    std::ofstream(root_ / "secret.db") << "not for the panel";
    fs::create_symlink(root_ / "secret.db", data_ / "Buffer3.db");
    for (const fs::path &named : {root_ / "secret.db", data_ / ".." / "secret.db", fs::path(data_ / "Buffer3.db"),
                                  fs::path(data_ / "notes.txt")}) {
        const auto copied = backupDatabase(named, root_ / "usb" / "saved.db", data_);
        ASSERT_FALSE(copied) << named;
        EXPECT_EQ(copied.error().code, Code::OutsideFolder) << named;
    }
    EXPECT_TRUE(namesIn(root_ / "usb").empty());
}

// A copy killed after its bytes were written but before it took the target's place leaves its
// temporary file, wherever the target lies; the next start removes it and nothing else.
TEST_F(BackupFiles, CopiesAKillCutShortAreRemovedAtTheNextStart)
{
    const struct {
        const char *name;
        std::function<void()> copy;
        fs::path leftIn;
    } cases[] = {
        {"a backup onto a stick",
         [this] { backupDatabase(data_ / "Buffer1.db", root_ / "usb" / "saved.db", data_, [](uint64_t, uint64_t) { ::raise(SIGKILL); }); },
         root_ / "usb"},
        {"a restore in the data folder",
         [this] {
             restoreDatabase(data_ / "Buffer1.db", data_ / "Buffer1.db", data_, [](uint64_t, uint64_t) { ::raise(SIGKILL); });
         },
         data_},
    };
    writeBytes(root_ / "usb" / ".keep.db", {1});   // the operator's own hidden file
    writeBytes(data_ / ".Buffer1.db.notours", {1});
    for (const auto &c : cases) {
        const auto before = namesIn(c.leftIn);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            c.copy();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        auto during = namesIn(c.leftIn);
        std::erase(during, std::string(kCopyNoteName));
        ASSERT_EQ(during.size(), before.size() + 1) << c.name << ": the copy was left behind";
        ASSERT_TRUE(fs::exists(data_ / kCopyNoteName)) << c.name << ": and its note";

        const auto removed = removeLeftoverCopies(data_);
        ASSERT_EQ(removed.size(), 1u) << c.name;
        EXPECT_EQ(removed[0].parent_path(), c.leftIn) << c.name;
        EXPECT_EQ(namesIn(c.leftIn), before) << c.name;
        EXPECT_FALSE(fs::exists(data_ / kCopyNoteName)) << c.name;
        EXPECT_TRUE(removeLeftoverCopies(data_).empty()) << c.name << ": a second start finds nothing";
    }
    EXPECT_TRUE(fs::exists(root_ / "usb" / ".keep.db"));
    EXPECT_TRUE(fs::exists(data_ / ".Buffer1.db.notours"));

    // A note naming a file that is no copy of ours leaves that file alone.
    writeBytes(root_ / "usb" / "precious.db", {7});
    std::ofstream(data_ / kCopyNoteName) << (root_ / "usb" / "precious.db").string() << "\n";
    EXPECT_TRUE(removeLeftoverCopies(data_).empty());
    EXPECT_TRUE(fs::exists(root_ / "usb" / "precious.db"));
}

} // namespace
} // namespace records
