// Record buffers from their settings bytes to the samples in their files: when a buffer samples,
// what a sample holds, roll-over, per-day files, clearing and the counts the tables are given.
#include "buffer_fixture.h"

#include "records/record_buffers/buffer_append.h"
#include "records/record_buffers/buffer_sampler.h"
#include "records/record_buffers/buffer_settings.h"
#include "records/record_file/record_file_names.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace records {
namespace {

using testing_support::DataFolder;

// One 16-byte entry of Extend.bin.
std::vector<uint8_t> entryBytes(uint8_t enabled, uint16_t start, uint8_t triggerMode, uint16_t bit, uint32_t capacity,
                                uint8_t stopWhenFull, uint32_t period)
{
    // Numbers are stored low byte first. The unused byte is given a value other than 0, so a
    // reader that took it into the trigger bit before it or the capacity after it would get a
    // wrong number.
    return {
        enabled,                                                        // enabled
        uint8_t(start), uint8_t(start >> 8),                            // start address
        triggerMode,                                                    // trigger mode
        uint8_t(bit), uint8_t(bit >> 8),                                // trigger bit
        0xEE,                                                           // not used
        uint8_t(capacity), uint8_t(capacity >> 8), uint8_t(capacity >> 16), uint8_t(capacity >> 24),
        stopWhenFull,                                                   // stop when full
        uint8_t(period), uint8_t(period >> 8), uint8_t(period >> 16), uint8_t(period >> 24),
    };
}

TEST(RecordBufferSettings, EntriesAreReadFieldByField)
{
    std::vector<uint8_t> extend;
    // One entry carries distinct bytes and the others are zero, so a shifted entry or a swapped
    // byte order shows. Capacity 100000 is 0x186A0 and needs three of its four bytes.
    for (int i = 0; i < kRecordBufferCount; ++i) {
        const auto e = i == 2 ? entryBytes(1, 0x1234, 1, 17, 100000, 1, 0x01020304) : entryBytes(0, 0, 0, 0, 0, 0, 0);
        extend.insert(extend.end(), e.begin(), e.end());
    }
    // Reading stops after twelve entries, so these two bytes must not raise wholeEntries.
    extend.insert(extend.end(), {0x55, 0x66});   // the recipe settings follow
    const RecordBufferSettings s = parseRecordBufferSettings(extend);
    EXPECT_EQ(s.wholeEntries, 12);
    EXPECT_TRUE(s.anyEnabled());
    const TRecordBufferEntry expected{true, 0x1234, 1, 17, 100000, 1, 0x01020304};
    EXPECT_EQ(s.table[2], expected);
    EXPECT_EQ(s.table[3], TRecordBufferEntry{});
}

TEST(RecordBufferSettings, ShortFileLeavesTheCutEntryAndTheRestOff)
{
    const auto on = entryBytes(1, 10, 0, 0, 5, 0, 1);
    const struct {
        const char *name;
        size_t bytes;
        // The whole entries are the byte count divided by 16, rounded down: 40 bytes give two with
        // 8 left over, and 192 give twelve.
        int whole;
    } cases[] = {
        {"empty Extend.bin", 0, 0},
        {"cut inside the first entry", 15, 0},
        {"two whole entries and a piece", 40, 2},
        {"exactly twelve entries", 192, 12},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> extend;
        for (int i = 0; i < kRecordBufferCount; ++i)
            extend.insert(extend.end(), on.begin(), on.end());
        // Every entry is enabled before the cut, so an entry found off can be off just because its
        // bytes were missing.
        extend.resize(c.bytes);
        const RecordBufferSettings s = parseRecordBufferSettings(extend);
        EXPECT_EQ(s.wholeEntries, c.whole) << c.name;
        for (int i = 0; i < kRecordBufferCount; ++i)
            EXPECT_EQ(s.table[size_t(i)].enabled, i < c.whole) << c.name << " entry " << i;
    }
}

// The buffers a number of passes append, pass by pass.
std::vector<std::vector<int>> run(RecordBufferSampler &sampler, const RecordBufferTable &table,
                                  const std::vector<uint32_t> &triggerWords)
{
    // One sampler goes through all the passes, because its tick counters and last seen trigger
    // bits decide the later ones. A pass that appends nothing leaves an empty list, which keeps
    // the results lined up with the trigger words.
    std::vector<std::vector<int>> passes;
    for (const uint32_t word : triggerWords) {
        std::vector<int> appended;
        sampler.pass(table, word, [&](int buffer) {
            appended.push_back(buffer);
            return true;
        });
        passes.push_back(appended);
    }
    return passes;
}

TEST(RecordBufferSampler, SamplesByPeriodAndOnRisingTriggerBits)
{
    using Passes = std::vector<std::vector<int>>;
    // In period mode the words serve just to set the number of passes. In trigger mode bit 3 has
    // the value 8, and 0xFFF7 sets the other fifteen bits of the low word, so it must not sample.
    // Bit 40 does not exist in a 32-bit word.
    const struct {
        const char *name;
        TRecordBufferEntry entry;
        std::vector<uint32_t> words;
        Passes expected;
    } cases[] = {
        {"period 5 samples every fifth tick", {true, 0, 0, 0, 10, 0, 5}, std::vector<uint32_t>(10, 0),
         {{}, {}, {}, {}, {1}, {}, {}, {}, {}, {1}}},
        {"period 0 samples every tick", {true, 0, 0, 0, 10, 0, 0}, {0, 0, 0}, {{1}, {1}, {1}}},
        {"period 1 samples every tick", {true, 0, 0, 0, 10, 0, 1}, {0, 0}, {{1}, {1}}},
        {"a bit that stays 1 samples once", {true, 0, 1, 3, 10, 0, 0}, {8, 8, 8}, {{1}, {}, {}}},
        {"the next sample only after the bit was seen 0", {true, 0, 1, 3, 10, 0, 0}, {8, 0, 8, 0}, {{1}, {}, {1}, {}}},
        {"other bits of the word do not trigger", {true, 0, 1, 3, 10, 0, 0}, {1, 0xFFF7, 0}, {{}, {}, {}}},
        {"bit 31 is the high word's top bit", {true, 0, 1, 31, 10, 0, 0}, {0x80000000u, 0}, {{1}, {}}},
        {"a bit number past the word never samples", {true, 0, 1, 40, 10, 0, 0}, {0xFFFFFFFFu, 0, 0xFFFFFFFFu}, {{}, {}, {}}},
        {"a disabled buffer never samples", {false, 0, 0, 0, 10, 0, 0}, {0, 0}, {{}, {}}},
    };
    // A new sampler for each case starts its counters and trigger bits afresh.
    for (const auto &c : cases) {
        RecordBufferTable table{};
        table[0] = c.entry;
        RecordBufferSampler sampler;
        EXPECT_EQ(run(sampler, table, c.words), c.expected) << c.name;
    }
}

TEST(RecordBufferSampler, FailedAppendEndsThePassAndTheNextTickStartsAgain)
{
    // Twelve enabled buffers with period 2 become due together on every second pass, which makes
    // the place where a pass breaks off visible.
    RecordBufferTable table{};
    for (auto &e : table)
        e = {true, 0, 0, 0, 10, 0, 2};
    RecordBufferSampler sampler;
    std::vector<int> tried;
    const auto failAtThree = [&](int buffer) {
        tried.push_back(buffer);
        return buffer != 3;
    };
    sampler.pass(table, 0, failAtThree);   // every counter at 1
    EXPECT_TRUE(tried.empty());
    // Now all twelve are due. Buffers 1 and 2 succeed, buffer 3 fails, and the pass ends there
    // without reaching buffer 4.
    sampler.pass(table, 0, failAtThree);
    EXPECT_EQ(tried, (std::vector<int>{1, 2, 3}));
    // The buffers after the failing one were not counted in that pass.
    EXPECT_EQ(sampler.tickCounter(3), 0);
    EXPECT_EQ(sampler.tickCounter(4), 1);
    tried.clear();
    sampler.pass(table, 0, [&](int buffer) {
        tried.push_back(buffer);
        return true;
    });
    // Buffers 4 to 12 go from 1 to 2 and sample one tick late, while 1 to 3 go from 0 to 1 and
    // wait.
    EXPECT_EQ(tried, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(RecordBufferSampler, TriggerWordIsLowWordFirstAndEndsAtTheArea)
{
    auto words = std::make_unique<registers::WordImage>();
    words->write(0, 100, 0x1111);
    words->write(0, 101, 0x2222);
    words->write(0, registers::kWordsPerArea - 1, 0x3333);
    EXPECT_EQ(readTriggerWord(*words, 100), 0x22221111u);
    // The last register of the area has no successor, so the high word is 0 and nothing is taken
    // from the area behind it.
    EXPECT_EQ(readTriggerWord(*words, registers::kWordsPerArea - 1), 0x3333u);
}

// Each test has its own folder and word image, and table_ starts with every buffer off. Buffer n
// is described by table_[n - 1], so a test fills in the entry it needs before it calls append(n).
class BufferAppend : public DataFolder {
protected:
    void SetUp() override
    {
        // The base class creates the temporary folder that dataFolder() names, so it must run
        // first; the image must exist before the clock registers are written.
        DataFolder::SetUp();
        words_ = std::make_unique<registers::WordImage>();
        setClockDate(2024, 1, 31);
    }

    void setClockDate(int year, int month, int day)
    {
        // Year, month and day lie in three neighbouring registers of area 1. They are separate
        // from the time passed to append(), so a test that crosses midnight sets both.
        words_->write(1, 8240, uint16_t(year));
        words_->write(1, 8241, uint16_t(month));
        words_->write(1, 8242, uint16_t(day));
    }

    // The code is a buffer number from 1 to 12, alone for a sample or with kClearFirst or
    // kCountOnly added for the other requests. The time is the one stored in the record.
    BufferAppendOutcome append(uint8_t code, const RecordTime &now = {2024, 1, 31, 8, 5, 9})
    {
        return AnnalsBuffer_Append(code, table_, BufferSite{dataFolder(), *words_, now});
    }

    RecordBufferTable table_{};
    std::unique_ptr<registers::WordImage> words_;
};

TEST_F(BufferAppend, SampleHoldsTheTenWordsFromTheStartAddressAndReadsBackAsRecordFile)
{
    table_[2] = {true, 500, 0, 0, 100, 0, 1};
    // Eleven words are filled although a sample takes ten; 0xA00A must not appear in the record.
    for (int i = 0; i < 11; ++i)
        words_->write(0, 500 + i, uint16_t(0xA000 + i));
    const auto first = append(3, {2024, 1, 31, 8, 5, 9});
    // Changing one word between the appends shows that the second record reads the image again,
    // and the readback below that the first record keeps its old value.
    words_->write(0, 500, 0x0042);
    const auto second = append(3, {2024, 1, 31, 8, 5, 10});
    ASSERT_FALSE(first.error) << first.error->text;
    EXPECT_EQ(first.count, 1u);
    EXPECT_EQ(second.count, 2u);
    EXPECT_EQ(second.path, dataFolder() + "Buffer3.db");
    const auto records = readBack(second.path);
    ASSERT_EQ(records.size(), 2u);
    // The first number is the sequence, which starts at 0, so the second record has 1 while the
    // count is already 2.
    const BufferRecord expected{0, {2024, 1, 31, 8, 5, 9},
                                {0xA000, 0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006, 0xA007, 0xA008, 0xA009}};
    EXPECT_EQ(records[0], expected);
    EXPECT_EQ(records[1].sequence, 1u);
    EXPECT_EQ(records[1].values[0], 0x0042);
    EXPECT_EQ(records[1].time.second, 10);
}

TEST_F(BufferAppend, StartAddressNearTheEndOfTheAreaTakesZerosPastIt)
{
    // Two registers are left before the end of the area. They supply 7 and 8, and the other eight
    // values are 0.
    table_[0] = {true, registers::kWordsPerArea - 2, 0, 0, 10, 0, 1};
    words_->write(0, registers::kWordsPerArea - 2, 7);
    words_->write(0, registers::kWordsPerArea - 1, 8);
    ASSERT_EQ(append(1).count, 1u);
    const auto records = readBack(file("Buffer1.db"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].values, (std::array<uint16_t, 10>{7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
}

std::vector<uint32_t> sequencesOf(const std::vector<BufferRecord> &records)
{
    std::vector<uint32_t> out;
    for (const auto &r : records)
        out.push_back(r.sequence);
    return out;
}

TEST_F(BufferAppend, FullBufferDropsItsOldestOrRefuses)
{
    // Capacity 3 is filled with 10, 11 and 12 before 13 arrives. Dropping the oldest leaves 11, 12
    // and 13 and numbers them again from 0, so the count stays 3. Refusing leaves the file as it
    // was and returns no count.
    const struct {
        const char *name;
        uint8_t stopWhenFull;
        std::optional<uint64_t> count;
        std::vector<uint32_t> sequences;
        std::vector<uint16_t> firstValues;
    } cases[] = {
        {"drop the oldest, numbers in order with the new one last", 0, 3, {0, 1, 2}, {11, 12, 13}},
        {"stop when full", 1, std::nullopt, {0, 1, 2}, {10, 11, 12}},
    };
    for (const auto &c : cases) {
        // Both cases use the same file, so the second must not begin with the first one's full
        // buffer.
        std::filesystem::remove(file("Buffer5.db"));
        table_[4] = {true, 0, 0, 0, 3, c.stopWhenFull, 1};
        for (uint16_t v = 10; v < 13; ++v) {
            words_->write(0, 0, v);
            ASSERT_TRUE(append(5).appended) << c.name;
        }
        words_->write(0, 0, 13);
        const auto full = append(5);
        EXPECT_EQ(full.count, c.count) << c.name;
        // A sample that was refused is told by a missing count together with appended being false.
        EXPECT_EQ(full.appended, c.count.has_value()) << c.name;
        const auto records = readBack(file("Buffer5.db"));
        EXPECT_EQ(sequencesOf(records), c.sequences) << c.name;
        std::vector<uint16_t> values;
        for (const auto &r : records)
            values.push_back(r.values[0]);
        EXPECT_EQ(values, c.firstValues) << c.name;
    }
}

TEST_F(BufferAppend, PerDayBufferStartsANewFileWhenTheClockRegistersPassMidnight)
{
    // Capacity 0 makes this a per-day buffer: the date goes into the file name and no record is
    // dropped.
    table_[1] = {true, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(append(2, {2024, 1, 31, 23, 59, 59}).count, 1u);
    ASSERT_EQ(append(2, {2024, 1, 31, 23, 59, 59}).count, 2u);
    // The date registers and the sample time move to the next day together, and the new file is
    // named after 1 February 2024.
    setClockDate(2024, 2, 1);
    const auto next = append(2, {2024, 2, 1, 0, 0, 0});
    EXPECT_EQ(next.path, dataFolder() + "Buffer2_20240201.db");
    EXPECT_EQ(next.count, 1u);
    EXPECT_EQ(readBack(file("Buffer2_20240131.db")).size(), 2u);
    const auto records = readBack(file("Buffer2_20240201.db"));
    ASSERT_EQ(records.size(), 1u);
    // Numbering starts again at 0 in each day's file, while the file of the day before keeps its
    // two records.
    EXPECT_EQ(records[0].sequence, 0u);
    // A per-day buffer has no limit: its capacity 0 never rolls over.
    EXPECT_FALSE(std::filesystem::exists(file("Buffer2.db")));
}

TEST_F(BufferAppend, ClearAndCountRequests)
{
    table_[6] = {true, 0, 0, 0, 50, 0, 1};
    // Clearing a missing file sets clearFailed but is no error, since the empty file exists
    // afterwards and its count of 0 is valid. Neither request adds a sample.
    const struct {
        const char *name;
        bool fileBefore;
        uint8_t code;
        bool clearFailed;
        uint64_t count;
    } cases[] = {
        {"clearing a missing file tells and creates it empty", false, 7 + kClearFirst, true, 0},
        {"clearing a file with records empties it", true, 7 + kClearFirst, false, 0},
        {"a count request creates a missing file", false, 7 + kCountOnly, false, 0},
        {"a count request counts and appends nothing", true, 7 + kCountOnly, false, 2},
    };
    for (const auto &c : cases) {
        // Rows with fileBefore false need the file truly absent, and the others need exactly the
        // two records appended below.
        std::filesystem::remove(file("Buffer7.db"));
        if (c.fileBefore) {
            append(7);
            append(7);
        }
        const auto out = append(c.code);
        EXPECT_FALSE(out.error) << c.name;
        EXPECT_EQ(out.clearFailed, c.clearFailed) << c.name;
        EXPECT_EQ(out.count, c.count) << c.name;
        EXPECT_FALSE(out.appended) << c.name;
        // readBack reports a failure when the file cannot be opened, so the rows expecting 0 also
        // prove that the file was created with a good header.
        EXPECT_EQ(readBack(file("Buffer7.db")).size(), c.count) << c.name;
    }
}

TEST_F(BufferAppend, CodeNamingNoBufferAndUnwritableFolderAreErrorsWithoutCount)
{
    // Buffers are numbered 1 to 12, so 0 and 13 lie just outside. kCountOnly by itself is a count
    // request for buffer 0, which does not exist either.
    for (const uint8_t code : {uint8_t(0), uint8_t(13), uint8_t(31), uint8_t(kCountOnly)}) {
        const auto out = append(code);
        EXPECT_TRUE(out.error) << int(code);
        EXPECT_FALSE(out.count) << int(code);
    }
    // The entry is valid and enabled, which leaves the folder in the file's place as the cause of
    // the error.
    table_[0] = {true, 0, 0, 0, 10, 0, 1};
    // A folder where the file should be.
    std::filesystem::create_directory(file("Buffer1.db"));
    const auto blocked = append(1);
    EXPECT_TRUE(blocked.error);
    EXPECT_FALSE(blocked.count);
}

TEST(RecordCount, GoesToEveryTableOfTheBufferLowWordFirst)
{
    auto words = std::make_unique<registers::WordImage>();
    // Each binding names a list, the buffer it shows and the address of its count. The rows cover
    // two tables on one buffer, a table on another buffer, an unused list and an address with no
    // room for the high word.
    const RecordTableBinding tables[] = {
        {0, 3, 100},   // list 0 shows buffer 3
        {1, 4, 200},   // list 1 another buffer
        {4, 3, 300},   // list 4 buffer 3 again
        {-1, 3, 400},  // an unused entry
        {5, 3, registers::kWordsPerArea - 1},   // its high word has no register
    };
    // 0x00012345 is split into 0x2345 at the address and 0x0001 in the register after it.
    const auto messages = publishRecordCount(3, 0x00012345, tables, *words);
    // One message comes back for each matching table, in the order of the bindings, with the whole
    // count and the list number. List 5 gets its message too, although just the low word of its
    // count fits into the area.
    EXPECT_EQ(messages, (std::vector<RecordCountMessage>{{0x12345, 0}, {0x12345, 4}, {0x12345, 5}}));
    EXPECT_EQ(words->read(1, 100), 0x2345);
    EXPECT_EQ(words->read(1, 101), 0x0001);
    EXPECT_EQ(words->read(1, 300), 0x2345);
    EXPECT_EQ(words->read(1, 200), 0);
    EXPECT_EQ(words->read(1, 400), 0);
    EXPECT_EQ(words->read(1, registers::kWordsPerArea - 1), 0x2345);
    EXPECT_EQ(words->read(0, 100), 0) << "the count stays in the internal area";
}

} // namespace
} // namespace records
