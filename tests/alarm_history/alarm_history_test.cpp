// Alarm events written into Alarm.db and read back as Folivo and Dabrin read it, clearing, the
// count its table is given and the limit while the table is shown.
#include "records/alarm_history/alarm_history.h"
#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace records {
namespace {

class AlarmHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "alarms-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        words_ = std::make_unique<registers::WordImage>();
        site_.dataFolder = folder_.string() + "/";
        site_.now = {2024, 1, 31, 8, 5, 9};
        site_.alarmTextCount = 10;
        // Lines "alarm 0" .. "alarm 400": the list of one project language.
        site_.text = [](uint32_t number) -> std::optional<std::u16string> {
            if (number > 400)
                return std::nullopt;
            const std::string text = "alarm " + std::to_string(number);
            return std::u16string(text.begin(), text.end());
        };
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path alarmFile() const { return folder_ / "Alarm.db"; }

    std::vector<AlarmRecord> readBack() const
    {
        std::vector<AlarmRecord> out;
        auto reader = RecordFileReader::open(alarmFile(), RecordKind::Alarm, TagCheck::Required);
        EXPECT_TRUE(reader);
        if (!reader)
            return out;
        for (uint64_t i = 0; i < reader->count(); ++i)
            out.push_back(*reader->alarmRecord(i));
        return out;
    }

    AlarmAppendOutcome append(uint16_t value) { return Alarm_Append(value, site_, *words_); }

    std::filesystem::path folder_;
    std::unique_ptr<registers::WordImage> words_;
    AlarmSite site_;
};

TEST_F(AlarmHistory, EventStoresNumberAndTextOfTheAlarmValue)
{
    const struct {
        const char *name;
        uint16_t textCount;
        uint16_t value;
        uint8_t storedNumber;
        std::u16string text;
    } cases[] = {
        {"value within the count", 10, 3, 3, u"alarm 3"},
        {"value past the count wraps to 0", 10, 11, 0, u"alarm 0"},
        {"number above 255 keeps its low byte and its own text", 400, 300, 44, u"alarm 300"},
        {"a text line the project lacks leaves the text empty", 500, 450, 450 % 256, u""},
    };
    for (const auto &c : cases) {
        std::filesystem::remove(alarmFile());
        site_.alarmTextCount = c.textCount;
        const auto out = append(c.value);
        EXPECT_TRUE(out.appended) << c.name;
        const auto records = readBack();
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].number, c.storedNumber) << c.name;
        EXPECT_EQ(alarmText(records[0]), c.text) << c.name;
        EXPECT_EQ(records[0].sequence, 0u) << c.name;
        EXPECT_EQ(records[0].time, (RecordTime{2024, 1, 31, 8, 5, 9})) << c.name;
    }
}

TEST_F(AlarmHistory, CountGoesToTheShownTableOnly)
{
    site_.countAddress = 500;
    append(1);
    EXPECT_FALSE(append(2).count) << "no table shown: nothing published";
    EXPECT_EQ(words_->read(1, 500), 0);
    site_.tableShown = true;
    const auto countOnly = append(kAlarmCountOnly);
    EXPECT_EQ(countOnly.count, 2u);
    EXPECT_FALSE(countOnly.appended);
    EXPECT_EQ(words_->read(1, 500), 2);
    const auto cleared = append(kClearAlarmHistory);
    EXPECT_EQ(cleared.count, 0u);
    EXPECT_EQ(words_->read(1, 500), 0);
    EXPECT_TRUE(readBack().empty()) << "cleared leaves an empty history";
    // Clearing a history that is not there is no error.
    std::filesystem::remove(alarmFile());
    EXPECT_FALSE(append(kClearAlarmHistory).error);
}

// A history of n events written at once, as many program runs would leave it. Event i is stamped
// i seconds past midnight, so that it is known again after the file renumbered it.
void writeHistory(const std::filesystem::path &path, uint64_t events)
{
    auto bytes = headerRecord(RecordKind::Alarm);
    for (uint64_t i = 0; i < events; ++i) {
        const RecordTime stamp{2024, 1, 1, uint8_t(i / 3600), uint8_t(i / 60 % 60), uint16_t(i % 60)};
        const auto record = encodeAlarmRecord(AlarmRecord{uint32_t(i), stamp, 1, {}});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t writtenAs(const AlarmRecord &record)
{
    return record.time.hour * 3600u + record.time.minute * 60u + record.time.second;
}

ino_t inodeOf(const std::filesystem::path &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

void expectNumberedInOrder(const std::vector<AlarmRecord> &events)
{
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i].sequence, i) << "record " << i;
}

// The limit drops the oldest twentieth at once and never deletes the history: the newest stay,
// oldest first, numbered in order. The drop is copied on the record writer's worker, beside the
// alarms, and takes the file's place at the first alarm after the copy (finishRollOvers here).
TEST_F(AlarmHistory, LimitKeepsTheNewestEventsOnlyWhileTheTableIsShown)
{
    constexpr uint32_t kStep = kAlarmHistoryLimit / 20;
    site_.countAddress = 7;
    writeHistory(alarmFile(), kAlarmHistoryLimit);
    const auto unshown = append(1);
    EXPECT_FALSE(unshown.count);
    EXPECT_EQ(readBack().size(), kAlarmHistoryLimit + 1) << "without a table the file grows past the limit";

    // The 20,000th event with the table shown fills the history, the 20,001st finds the oldest
    // thousand gone.
    std::filesystem::remove(alarmFile());
    writeHistory(alarmFile(), kAlarmHistoryLimit - 1);
    site_.tableShown = true;
    EXPECT_EQ(append(2).count, kAlarmHistoryLimit);
    finishRollOvers();
    const auto full = append(1);
    EXPECT_EQ(full.count, kAlarmHistoryLimit - kStep + 1);
    EXPECT_EQ(words_->read(1, 7), kAlarmHistoryLimit - kStep + 1);
    auto events = readBack();
    ASSERT_EQ(events.size(), kAlarmHistoryLimit - kStep + 1);
    EXPECT_EQ(writtenAs(events.front()), kStep) << "the oldest twentieth went";
    EXPECT_EQ(alarmText(events.back()), u"alarm 1") << "the newest is the event just appended";
    expectNumberedInOrder(events);

    // A burst at the limit: the file is rewritten once, the later events are appended, none lost
    // whether they came before the copy took the file's place or after.
    std::filesystem::remove(alarmFile());
    writeHistory(alarmFile(), kAlarmHistoryLimit);
    ino_t inode = inodeOf(alarmFile());
    int rewrites = 0;
    for (int i = 0; i <= 100; ++i) {
        if (i < 100)
            ASSERT_TRUE(append(uint16_t(1 + i % 10)).appended) << i;
        else
            finishRollOvers();
        const ino_t now = inodeOf(alarmFile());
        rewrites += now != inode ? 1 : 0;
        inode = now;
    }
    EXPECT_EQ(rewrites, 1);
    events = readBack();
    ASSERT_EQ(events.size(), kAlarmHistoryLimit - kStep + 100);
    EXPECT_EQ(append(kAlarmCountOnly).count, kAlarmHistoryLimit - kStep + 100);
    EXPECT_EQ(words_->read(1, 7), kAlarmHistoryLimit - kStep + 100);
    EXPECT_EQ(writtenAs(events.front()), kStep);
    expectNumberedInOrder(events);

    // A long history meets a table: its count request keeps the newest 20,000.
    std::filesystem::remove(alarmFile());
    writeHistory(alarmFile(), kAlarmHistoryLimit + 5);
    EXPECT_EQ(append(kAlarmCountOnly).count, kAlarmHistoryLimit);
    events = readBack();
    ASSERT_EQ(events.size(), kAlarmHistoryLimit);
    EXPECT_EQ(writtenAs(events.front()), 5u);
    EXPECT_EQ(writtenAs(events.back()), kAlarmHistoryLimit + 4);
    expectNumberedInOrder(events);
}

TEST_F(AlarmHistory, RowsReadTheRecordOrTheLast)
{
    site_.alarmTextCount = 100;
    append(5);
    site_.now = {2024, 12, 1, 23, 0, 7};
    append(42);
    const struct {
        const char *name;
        uint16_t index;
        AlarmDisplay expected;
    } cases[] = {
        {"oldest", 0, {"2024-01-31/08:05:09", "5", u"alarm 5"}},
        {"newest", 1, {"2024-12-01/23:00:07", "42", u"alarm 42"}},
        {"index 65535 reads the last", 65535, {"2024-12-01/23:00:07", "42", u"alarm 42"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Alarm_GetDispInfo(alarmFile(), c.index), c.expected) << c.name;
    EXPECT_FALSE(Alarm_GetDispInfo(folder_ / "None.db", 0));
}

TEST_F(AlarmHistory, EmptyAndOverlongTextsRoundTrip)
{
    site_.text = [](uint32_t number) -> std::optional<std::u16string> {
        return number == 1 ? std::u16string() : std::u16string(60, u'报');
    };
    append(1);
    append(2);
    const auto records = readBack();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, (std::array<char16_t, kAlarmTextUnits>{}));
    EXPECT_EQ(Alarm_GetDispInfo(alarmFile(), 0)->text, u"");
    EXPECT_EQ(Alarm_GetDispInfo(alarmFile(), 1)->text, std::u16string(50, u'报'));
}

} // namespace
} // namespace records

namespace records {
namespace {

// At the limit the drop of the oldest thousand is copied on the writer's worker: the count an
// alarm published stood until the next alarm, also after the drop had taken the file's place, so
// the table listed 20,001 rows over a history of 19,001. Each count published is the one the file
// holds, after each alarm and again once the drop is done.
TEST_F(AlarmHistory, EveryCountPublishedAtTheLimitIsTheOneTheFileHolds)
{
    constexpr uint32_t kStep = kAlarmHistoryLimit / 20;
    site_.countAddress = 7;
    site_.tableShown = true;
    const struct {
        const char *name;
        uint32_t before;
        int alarms;   // before the drop is done
    } cases[] = {
        {"the 20,000th event", kAlarmHistoryLimit - 1, 1},
        {"two events at the limit", kAlarmHistoryLimit, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(alarmFile());
        writeHistory(alarmFile(), c.before);
        for (int i = 0; i < c.alarms; ++i) {
            const auto out = append(uint16_t(1 + i));
            ASSERT_TRUE(out.count);
            EXPECT_EQ(*out.count, readBack().size()) << "alarm " << i;
            EXPECT_EQ(words_->read(1, 7), *out.count);
        }
        std::optional<uint64_t> published;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !published && std::chrono::steady_clock::now() < until;)
            if (!(published = Alarm_PublishDrop(site_, *words_)))
                std::this_thread::yield();
        ASSERT_TRUE(published) << "the drop was done";
        const uint64_t expected = c.before + c.alarms - kStep;
        EXPECT_EQ(*published, expected);
        EXPECT_EQ(readBack().size(), expected);
        EXPECT_EQ(words_->read(1, 7), expected);
        EXPECT_FALSE(rollOverPending(alarmFile()));
        const auto next = append(3);
        EXPECT_EQ(next.count, expected + 1);
        EXPECT_EQ(readBack().size(), expected + 1);
        EXPECT_FALSE(next.dropPending);
        expectNumberedInOrder(readBack());
    }
}

} // namespace
} // namespace records
