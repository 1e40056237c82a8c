// The database a table names, backups and restores over real files: copies byte for byte, and a
// refused or failed restore keeps the old file whole and leaves no temporary behind.
#include "records/alarm_history/alarm_history.h"
#include "records/db_backup/db_backup.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"
#include "tests/records/file_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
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
    auto cutHeader = bytesOf(data_ / "Buffer1.db");
    cutHeader.resize(20);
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
    const fs::path pipe = root_ / "pipe.db";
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
        {"a header cut short", restoreOf(cutHeader, data_ / "Buffer1.db"), c + " 不是记录缓冲文件: 比 32 字节的文件头还短",
         c + " is no record buffer file: it is shorter than its header of 32 bytes"},
        {"a FIFO, which no writer feeds", [&] {
             EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             return restoreDatabase(pipe, data_ / "Buffer1.db", data_).error();
         },
         pipe.string() + " 不是文件", pipe.string() + " is no file"},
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
    auto cutHeader = bytesOf(data_ / "Buffer1.db");
    cutHeader.resize(31);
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
        {"a header cut short", data_ / "Buffer1.db", cutHeader, Code::NotRecordFile},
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

// A record whose append a crash cut short is no record to any reader: the database is backed up
// as its whole records, and a backup that kept the cut tail (made before) still restores them.
TEST_F(BackupFiles, ACutTailIsBackedUpAndRestoredAsItsWholeRecords)
{
    enum class Cut { InTheDatabase, InTheBackup };
    const struct {
        const char *name;
        fs::path database;
        size_t tail;
        Cut where;
        uint64_t count;
        size_t size;
    } cases[] = {
        {"a buffer whose last append was cut", data_ / "Buffer1.db", 7, Cut::InTheDatabase, 5, 32},
        {"an alarm history whose last append was cut", data_ / "Alarm.db", 50, Cut::InTheDatabase, 3, 112},
        {"a backup that kept the cut tail", data_ / "Buffer1.db", 31, Cut::InTheBackup, 5, 32},
    };
    const fs::path saved = root_ / "usb" / "saved.db";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = bytesOf(c.database);
        auto cut = whole;
        cut.insert(cut.end(), c.tail, 0x5A);
        fs::remove(saved);
        if (c.where == Cut::InTheDatabase) {
            writeBytes(c.database, cut);
            ASSERT_TRUE(backupDatabase(c.database, saved, data_));
            EXPECT_EQ(bytesOf(saved), whole) << "whole records only";
        } else {
            writeBytes(saved, cut);
        }
        const auto restored = restoreDatabase(saved, c.database, data_);
        ASSERT_TRUE(restored) << restored.error().text;
        EXPECT_EQ(*restored, c.count);
        EXPECT_EQ(bytesOf(c.database), whole);
        // The next record follows the last whole one.
        const bool appended = recordKindOfFile(c.database) == RecordKind::Alarm
                                  ? appendAlarmRecord(c.database, time_, 1, u"x").has_value()
                                  : appendBufferRecord(c.database, time_, {1}).has_value();
        ASSERT_TRUE(appended);
        EXPECT_EQ(fs::file_size(c.database), (c.count + 2) * c.size);
        writeBytes(c.database, whole);
        EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db"}));
    }
}

// A big file of something else is refused from its first piece, not after it was copied whole:
// the progress never passes the first piece, and nothing is left of the copy.
TEST_F(BackupFiles, ASourceIsRefusedBeforeItIsCopied)
{
    constexpr off_t kTwoGiB = off_t{2} << 30;
    const struct {
        const char *name;
        std::vector<uint8_t> start;
        std::string english;
    } cases[] = {
        {"2 GiB of nothing", {}, "its header differs"},
        {"a header, then 2 GiB of nothing", headerRecord(RecordKind::Buffer), "record 0 holds no time stamp"},
    };
    const auto buffer = bytesOf(data_ / "Buffer1.db");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = root_ / "usb" / "big.db";
        writeBytes(source, c.start);
        ASSERT_EQ(::truncate(source.c_str(), kTwoGiB), 0);   // sparse: no disk taken
        uint64_t furthest = 0;
        const auto restored = restoreDatabase(source, data_ / "Buffer1.db", data_,
                                              [&](uint64_t done, uint64_t) { furthest = std::max(furthest, done); });
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error().code, Code::NotRecordFile);
        EXPECT_NE(restored.error().text.find(c.english), std::string::npos) << restored.error().text;
        EXPECT_LE(furthest, 64u * 1024);
        EXPECT_EQ(bytesOf(data_ / "Buffer1.db"), buffer);
        EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db"}));
        fs::remove(source);
    }
}

// A full file starts dropping its oldest records on the record writer's worker; a restore then
// puts a backup of a few records in its place and one record is appended. The file holds the
// restored records and the new one, and still does once the worker is done: the pending drop
// neither copies the old records back nor cuts the restored ones.
TEST_F(BackupFiles, ARestoreIsNotUndoneByADropStillPending)
{
    auto words = std::make_unique<registers::WordImage>();
    AlarmSite site;
    site.dataFolder = data_.string() + "/";
    site.now = time_;
    site.alarmTextCount = 10;
    site.text = [](uint32_t) { return std::optional<std::u16string>(u"pressure"); };
    site.tableShown = true;
    site.countAddress = 7;
    const auto appendToBuffer = [&] { return appendBufferRecord(data_ / "Buffer1.db", time_, {777}, {20'000})->count; };
    const auto isBufferRecord = [](std::span<const uint8_t> record) { return decodeBufferRecord(record)->values[0] == 777; };
    const struct {
        const char *name;
        fs::path database;
        fs::path restoredAs;   // as the table names it
        uint32_t full;
        std::function<uint64_t()> appendOne;   // the count afterwards
        std::function<bool(std::span<const uint8_t>)> isTheNewRecord;
    } cases[] = {
        {"a full 20,000-record buffer", data_ / "Buffer1.db", data_ / "Buffer1.db", 20'000, appendToBuffer, isBufferRecord},
        {"the alarm history at its limit, its table shown", data_ / "Alarm.db", data_ / "Alarm.db", kAlarmHistoryLimit,
         [&] { return Alarm_Append(7, site, *words).count.value_or(0); },
         [](std::span<const uint8_t> record) { return decodeAlarmRecord(record)->number == 7; }},
        {"a full buffer its table names another way", data_ / "Buffer1.db", data_ / "." / "Buffer1.db", 20'000,
         appendToBuffer, isBufferRecord},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordKind kind = recordKindOfFile(c.database);
        const size_t size = recordSize(kind);
        const fs::path saved = root_ / "usb" / "saved.db";
        fs::remove(saved);
        ASSERT_TRUE(backupDatabase(c.database, saved, data_));
        const auto backup = bytesOf(saved);
        const uint64_t kept = backup.size() / size - 1;

        auto full = headerRecord(kind);
        for (uint32_t i = 0; i < c.full; ++i) {
            if (kind == RecordKind::Alarm) {
                const auto record = encodeAlarmRecord(AlarmRecord{i, time_, 1, {}});
                full.insert(full.end(), record.begin(), record.end());
            } else {
                const auto record = encodeBufferRecord(BufferRecord{i, time_, {uint16_t(i)}});
                full.insert(full.end(), record.begin(), record.end());
            }
        }
        writeBytes(c.database, full);
        EXPECT_EQ(c.appendOne(), c.full + 1u) << "the drop of the oldest is left to the worker";

        const auto restored = restoreDatabase(saved, c.restoredAs, data_);
        ASSERT_TRUE(restored) << restored.error().text;
        EXPECT_EQ(*restored, kept);
        EXPECT_EQ(c.appendOne(), kept + 1);
        for (const char *when : {"after the append", "once the worker is done"}) {
            SCOPED_TRACE(when);
            const auto now = bytesOf(c.database);
            ASSERT_EQ(now.size(), backup.size() + size);
            EXPECT_TRUE(std::equal(backup.begin(), backup.end(), now.begin()));
            EXPECT_TRUE(c.isTheNewRecord(std::span(now).last(size)));
            finishRollOvers();
        }
        EXPECT_FALSE(fs::exists(c.database.string() + ".writing"));
    }
}

// What kills leave in the data folder and beside a backup's target is removed at the next start;
// links among them are removed themselves, never followed, and files of others stay.
TEST_F(BackupFiles, EveryLeftoverOfAKillIsSweptAtStart)
{
    const fs::path victim = root_ / "victim.txt";
    writeBytes(victim, {'m', 'i', 'n', 'e'});
    writeBytes(data_ / "Buffer1.db.writing", std::vector<uint8_t>(96, 1));   // the writer's copy of a full buffer
    fs::create_symlink(victim, data_ / "Alarm.db.writing");                  // a planted link at its name
    writeBytes(data_ / "notes.writing", {1});                                  // no side file of a record file
    fs::create_directory(data_ / "Buffer3.db.writing");                      // a folder is nobody's copy
    // A backup onto the stick was cut short: the note names the pattern it made its copy from.
    std::ofstream(data_ / kCopyNoteName) << (root_ / "usb" / ".saved.db.XXXXXX").string() << "\n";
    writeBytes(root_ / "usb" / ".saved.db.Ab12Cd", {2});
    writeBytes(root_ / "usb" / ".saved.db.mine", {3});
    writeBytes(root_ / "usb" / ".other.db.Ab12Cd", {4});
    writeBytes(root_ / "usb" / "saved.db", {5});

    auto removed = removeLeftoverCopies(data_);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<fs::path>{data_ / "Alarm.db.writing", data_ / "Buffer1.db.writing",
                                              root_ / "usb" / ".saved.db.Ab12Cd"}));
    EXPECT_EQ(bytesOf(victim), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(namesIn(data_), (std::vector<std::string>{"Alarm.db", "Buffer1.db", "Buffer3.db.writing", "notes.writing"}));
    EXPECT_EQ(namesIn(root_ / "usb"), (std::vector<std::string>{".other.db.Ab12Cd", ".saved.db.mine", "saved.db"}));
    EXPECT_TRUE(removeLeftoverCopies(data_).empty()) << "a second start finds nothing";

    // A link planted at the note's name is not written through either.
    fs::create_symlink(victim, data_ / kCopyNoteName);
    ASSERT_TRUE(backupDatabase(data_ / "Buffer1.db", root_ / "usb" / "b.db", data_));
    EXPECT_EQ(bytesOf(victim), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(bytesOf(root_ / "usb" / "b.db"), bytesOf(data_ / "Buffer1.db"));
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
