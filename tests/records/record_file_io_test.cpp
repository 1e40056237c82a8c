// The reader over untrusted and damaged bytes, and the writer's appends, roll-over and repairs.
#include "records/record_file/append_watch.h"
#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_file_writer.h"
#include "tests/records/file_bytes.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <numeric>

namespace records {
namespace {

using records_test::bytesOf;
using records_test::writeBytes;

using Code = RecordFileError::Code;
namespace fs = std::filesystem;

// Tests the record-file reader on bytes held in memory, then the writer on files in a temporary
// folder, reading each result back through the reader. A file is a header of one record's size
// followed by the records. A record's sequence number is its place in the file and is given anew
// when older records are dropped, so the tests put a sample's identity into its values. Big files
// drop their oldest on a worker thread; a test must call finishRollOvers() before it relies on
// what is on disk. The last test follows how write failures are reported.
std::vector<uint8_t> bufferFile(std::initializer_list<uint32_t> sequences, size_t tailBytes = 0)
{
    auto bytes = headerRecord(RecordKind::Buffer);
    for (const uint32_t sequence : sequences) {
        // The first value repeats the sequence number, so that a record can still be recognised
        // after the writer has renumbered it.
        const auto record = encodeBufferRecord(BufferRecord{sequence, {2024, 1, 31, 8, 5, 9}, {uint16_t(sequence)}});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // Fewer than 32 bytes here look like an append that was cut off; the filler belongs to no
    // whole record.
    bytes.insert(bytes.end(), tailBytes, 0xAB);
    return bytes;
}

// The reader views the bytes: they must outlive it.
RecordFileReader openBytes(const std::vector<uint8_t> &bytes, TagCheck check = TagCheck::Required)
{
    auto reader = RecordFileReader::open(memorySource(bytes), kBufferRecordSize, check);
    EXPECT_TRUE(reader) << reader.error().text;
    return std::move(*reader);
}

TEST(RecordFileReader, RefusesWhatIsNoRecordFile)
{
    auto wrongTag = bufferFile({0, 1});
    // The tag fills bytes 12 to 31 of the header, so changing byte 20 is enough to spoil it.
    wrongTag[20] = '?';
    auto shortHeader = headerRecord(RecordKind::Buffer);
    shortHeader.resize(20);
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        // The header is as long as one record, so this size also decides how many bytes it needs.
        // A 32-byte buffer header opened with 112 is too short and gives NoHeader before its tag
        // matters.
        size_t recordSize;
        Code code;
    } cases[] = {
        {"empty file", {}, 32, Code::NoHeader},
        {"header cut at 20 bytes", shortHeader, 32, Code::NoHeader},
        {"tag differs", wrongTag, 32, Code::NotRecordFile},
        {"record size 0", bufferFile({0}), 0, Code::ZeroRecordSize},
        {"alarm layout on a 32-byte file", headerRecord(RecordKind::Buffer), 112, Code::NoHeader},
    };
    for (const auto &c : cases) {
        const auto reader = RecordFileReader::open(memorySource(c.bytes), c.recordSize, TagCheck::Required);
        // A reader that opened has no error to ask for, so the test must stop here before the next
        // line reads one.
        ASSERT_FALSE(reader) << c.name;
        EXPECT_EQ(reader.error().code, c.code) << c.name;
    }
}

TEST(RecordFileReader, SqliteTextBeforeAGoodTagIsStillARecordFile)
{
    auto bytes = bufferFile({0});
    // Overwrites bytes 0 to 5, which lie before the tag; only the tag decides whether the file is
    // taken.
    std::copy_n("SQLite", 6, bytes.begin());
    EXPECT_EQ(openBytes(bytes).count(), 1u);
}

TEST(RecordFileReader, PartialTailIsIgnoredAndTheWholeRecordsKept)
{
    // 100 bytes hold three whole blocks of 32 and 4 bytes over: the header, two records and a
    // partial tail.
    const auto bytes = bufferFile({0, 1}, 4);   // 100 bytes
    auto reader = openBytes(bytes);
    EXPECT_EQ(reader.count(), 2u);
    EXPECT_TRUE(reader.hasPartialTail());
    EXPECT_EQ(reader.bufferRecord(1)->sequence, 1u);
    // Record 2 would begin at byte 96, where 4 bytes do exist, but it lies outside the count and
    // is refused for that.
    EXPECT_EQ(reader.record(2).error().code, Code::PastEnd);
    std::vector<uint32_t> seen;
    const auto walk = reader.forEach([&](uint64_t, std::span<const uint8_t> r) {
        seen.push_back(decodeBufferRecord(r)->sequence);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1}));
    // The walk ends at the last whole record, and the leftover bytes are not reported as an error.
    EXPECT_FALSE(walk.error);
    // The last whole record, not the last 32 bytes, which straddle the tail.
    EXPECT_EQ(decodeBufferRecord(*reader.recordOrLast(10))->sequence, 1u);
}

TEST(RecordFileReader, DisplayReadPastTheEndTakesTheLastRecord)
{
    const auto fourBytes = bufferFile({0, 1, 2, 3});
    auto four = openBytes(fourBytes, TagCheck::Skipped);
    // Index 10 is beyond the four records, so the last one, number 3, is given in its place; an
    // index within the count is served as asked.
    EXPECT_EQ(decodeBufferRecord(*four.recordOrLast(10))->sequence, 3u);
    EXPECT_EQ(decodeBufferRecord(*four.recordOrLast(0))->sequence, 0u);
    const auto headerBytes = bufferFile({});
    auto headerOnly = openBytes(headerBytes, TagCheck::Skipped);
    EXPECT_EQ(headerOnly.count(), 0u);
    // With no records, the last whole block of the file is the header itself, and that is what
    // comes back.
    EXPECT_EQ(*headerOnly.recordOrLast(5), headerRecord(RecordKind::Buffer));
    // Ten bytes open only because the tag check is skipped. There is not even one whole block to
    // fall back on, so the read fails where the header-only file gave its header.
    const std::vector<uint8_t> stub(10, 0);
    auto cut = openBytes(stub, TagCheck::Skipped);
    EXPECT_EQ(cut.count(), 0u);
    EXPECT_EQ(cut.recordOrLast(0).error().code, Code::NoHeader);
}

// A file that shrinks after it was sized (a roll-over replacing it, a copy cut short): whatever
// size it claimed, nothing is read past the bytes it really has.
class ShrunkSource final : public RecordSource {
public:
    // The claimed size is kept apart from the bytes and is not checked against them; the gap
    // between the two is what the test is about.
    ShrunkSource(std::vector<uint8_t> bytes, uint64_t claimed) : bytes_(std::move(bytes)), claimed_(claimed) {}
    uint64_t size() const override { return claimed_; }
    // Reads go through a source over the real bytes, so a request past their end comes back short
    // whatever size() says.
    size_t read(uint64_t offset, std::span<uint8_t> into) override { return memorySource(bytes_)->read(offset, into); }

private:
    std::vector<uint8_t> bytes_;
    uint64_t claimed_;
};

TEST(RecordFileReader, FileShorterThanItsSizeSaidGivesWhatIsWholeThenAnError)
{
    // The claim is nine blocks, so the count is 8, but the real bytes are a header, three records
    // and 10 more. Record 3 starts at byte 128 and finds only those 10.
    auto reader = RecordFileReader::open(std::make_unique<ShrunkSource>(bufferFile({0, 1, 2}, 10), 32 * 9),
                                         kBufferRecordSize, TagCheck::Required);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), 8u);
    // Truncated, not PastEnd: the index is within the count, and it is the bytes that are missing.
    EXPECT_EQ(reader->record(3).error().code, Code::Truncated);
    uint64_t visited = 0;
    // The comma counts the record and then returns true, which asks the walk to go on.
    const auto walk = reader->forEach([&](uint64_t, std::span<const uint8_t>) { return ++visited, true; });
    EXPECT_EQ(walk.visited, 3u);
    ASSERT_TRUE(walk.error);
    EXPECT_EQ(walk.error->code, Code::Truncated);
}

TEST(RecordFileReader, WalkStartsWhereAskedAndStopsWhenAsked)
{
    const auto bytes = bufferFile({0, 1, 2, 3});
    auto reader = openBytes(bytes);
    // Index 0 returns true and index 1 returns false: one record is counted, since the one that
    // stops the walk is not.
    const auto stopped = reader.forEach([](uint64_t index, std::span<const uint8_t>) { return index < 1; });
    EXPECT_EQ(stopped.visited, 1u);
    std::vector<uint64_t> indexes;
    // The walk starts at record 2, and the visitor is given the record's place in the file, not
    // its place within the walk.
    const auto window = reader.forEach([&](uint64_t index, std::span<const uint8_t> r) {
        EXPECT_EQ(decodeBufferRecord(r)->sequence, index);
        indexes.push_back(index);
        return true;
    }, 2);
    EXPECT_EQ(indexes, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(window.visited, 2u);
    // A start beyond the end visits nothing; unlike the display read, a walk does not fall back to
    // the last record.
    EXPECT_EQ(reader.forEach([](uint64_t, std::span<const uint8_t>) { return true; }, 99).visited, 0u);
}

// Gives each test an empty folder of its own and a way to read back the sequence numbers of a
// buffer file.
class RecordFileWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp puts the name it chose in place of the Xs, so it needs a string it may change,
        // and the result is read from that same string.
        std::string pattern = (fs::temp_directory_path() / "records-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Removes links themselves and not what they point to, which matters for the tests that plant
    // some.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path path(const char *name) const { return folder_ / name; }
    // Opens with the tag check, so the header is tested on the way. A file that does not open
    // fails the test and gives an empty list.
    static std::vector<uint32_t> sequences(const fs::path &file)
    {
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
        EXPECT_TRUE(reader);
        std::vector<uint32_t> out;
        for (uint64_t i = 0; reader && i < reader->count(); ++i)
            out.push_back(reader->bufferRecord(i)->sequence);
        return out;
    }

    // Most appends share this one time, so the order of samples has to be read from their values.
    const RecordTime time_{2024, 1, 31, 23, 59, 58};
    fs::path folder_;
};

TEST_F(RecordFileWriting, FirstAppendCreatesTheHeaderAndSequencesCount)
{
    const auto file = path("Buffer1.db");
    for (uint16_t i = 0; i < 3; ++i) {
        const auto result = appendBufferRecord(file, time_, {i, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        ASSERT_TRUE(result) << result.error().text;
        EXPECT_EQ(result->count, i + 1u);
    }
    const auto bytes = bytesOf(file);
    // The first append wrote the header as well as its record: four blocks for three appends.
    ASSERT_EQ(bytes.size(), 4 * 32u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 32, headerRecord(RecordKind::Buffer).begin()));
    EXPECT_EQ(sequences(file), (std::vector<uint32_t>{0, 1, 2}));
    auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
    EXPECT_EQ(*reader->bufferRecord(2), (BufferRecord{2, time_, {2, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));
}

TEST_F(RecordFileWriting, FullBufferDropsTheOldestOrRefuses)
{
    const auto drop = path("Buffer2.db");
    const auto keep = path("Buffer3.db");
    for (uint16_t i = 0; i < 3; ++i) {
        // A capacity given as a number alone drops the oldest when full; the other file asks for a
        // refusal. Both are full with the values 0, 1 and 2 after this loop.
        ASSERT_TRUE(appendBufferRecord(drop, time_, {i}, {3}));
        ASSERT_TRUE(appendBufferRecord(keep, time_, {i}, {3, Capacity::WhenFull::Refuse}));
    }
    const auto rolled = appendBufferRecord(drop, time_, {9}, {3});
    ASSERT_TRUE(rolled);
    EXPECT_EQ(rolled->count, 3u);
    EXPECT_EQ(sequences(drop), (std::vector<uint32_t>{0, 1, 2})) << "the kept records take their new places' numbers";
    auto reader = RecordFileReader::open(drop, RecordKind::Buffer, TagCheck::Required);
    // The sequence numbers read 0, 1, 2 before and after, so the values have to show that sample 0
    // went and 9 came in last.
    EXPECT_EQ(reader->bufferRecord(0)->values[0], 1);
    EXPECT_EQ(reader->bufferRecord(2)->values[0], 9);
    // The shortened buffer is built in a side file of this name, which must not be left behind.
    EXPECT_FALSE(fs::exists(drop.string() + ".writing"));

    // A refusal is a result and not an error: the call succeeds, appended is false and the count
    // stays as it was.
    const auto refused = appendBufferRecord(keep, time_, {9}, {3, Capacity::WhenFull::Refuse});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->appended);
    EXPECT_EQ(refused->count, 3u);
    EXPECT_EQ(sequences(keep), (std::vector<uint32_t>{0, 1, 2}));
}

// A big buffer drops its oldest twentieth at once, so that a full file is not rewritten on every
// append; across many roll-overs it never holds more than its capacity and keeps time order.
TEST_F(RecordFileWriting, FullBigBufferDropsItsOldestInSteps)
{
    const auto file = path("Buffer4.db");
    const Capacity capacity{60};
    ASSERT_EQ(rollOverStep(capacity.records), 3u);
    uint16_t next = 0;
    for (; next < 60; ++next)
        ASSERT_TRUE(appendBufferRecord(file, time_, {next}, capacity));
    std::vector<uint64_t> counts;
    // The first append here finds 60 records, drops 3 and adds its own, which gives 58. Two more
    // fill the file again, so the seven appends roll over three times.
    for (int i = 0; i < 7; ++i, ++next) {
        const auto appended = appendBufferRecord(file, time_, {next}, capacity);
        ASSERT_TRUE(appended);
        counts.push_back(appended->count);
    }
    EXPECT_EQ(counts, (std::vector<uint64_t>{58, 59, 60, 58, 59, 60, 58}));
    auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->count(), 58u);
    // The newest 58 of the 67 samples, oldest first.
    for (uint64_t i = 0; i < reader->count(); ++i) {
        // The samples so far are 0 to 66, and the newest 58 of them are 9 to 66; record 0 must
        // therefore hold 9.
        ASSERT_EQ(reader->bufferRecord(i)->values[0], 9 + i) << i;
        ASSERT_EQ(reader->bufferRecord(i)->sequence, i) << "numbers in order after three roll-overs";
    }
    // Each roll-over writes the file anew, so the header has to be carried over as well.
    const auto header = headerRecord(RecordKind::Buffer);
    const auto bytes = bytesOf(file);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
}

// A file too big to rewrite on the sampling path drops its oldest on the worker thread while
// appends go on: a burst of samples taken meanwhile is neither lost nor put out of order, steady
// sampling never takes the file past its capacity, and a clear during the rewrite stays a clear.
TEST_F(RecordFileWriting, BigFullBufferDropsItsOldestBesideTheAppends)
{
    const auto file = path("Buffer7.db");
    const Capacity capacity{20'000};
    const uint64_t step = rollOverStep(capacity.records);
    // A value holds 16 bits, so the sample's number is split over the first two, low half first:
    // 70000 would be stored as 4464 and 1.
    const auto sample = [](uint32_t id) { return std::array<uint16_t, kBufferValues>{uint16_t(id), uint16_t(id >> 16)}; };
    // Puts the two halves together again. An unreadable record gives UINT32_MAX, which no sample
    // here has, so the comparison fails and the loop can go on safely to report it.
    const auto idAt = [](RecordFileReader &reader, uint64_t i) {
        const auto record = reader.bufferRecord(i);
        return record ? uint32_t(record->values[0]) | uint32_t(record->values[1]) << 16 : UINT32_MAX;
    };
    auto bytes = headerRecord(RecordKind::Buffer);
    uint32_t next = 0;
    // Stops one record short of the capacity, so that the next append is the one that fills the
    // file. Building the bytes in memory spares some twenty thousand appends.
    for (; next < capacity.records - 1; ++next) {
        const auto record = encodeBufferRecord(BufferRecord{next, time_, sample(next)});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeBytes(file, bytes);

    // Steady sampling: the append that fills the file starts the drop, which ends before the next.
    const auto filled = appendBufferRecord(file, time_, sample(next++), capacity);
    ASSERT_TRUE(filled);
    // The append reports the file as full: the drop it sets off is done on the worker and is not
    // yet in this count.
    EXPECT_EQ(filled->count, capacity.records);
    // Without this wait the counts below would depend on how far the worker had got.
    finishRollOvers();
    for (int i = 0; i < 3; ++i, ++next) {
        const auto appended = appendBufferRecord(file, time_, sample(next), capacity);
        ASSERT_TRUE(appended);
        // With a step of one twentieth, 1000 records, the three appends must report 19001, 19002
        // and 19003.
        EXPECT_EQ(appended->count, capacity.records - step + 1 + i);
    }

    // Bursts that cross several drops while they run.
    for (int round = 0; round < 3; ++round) {
        // The first burst starts at 19003 records and fills the file after 997 appends; the other
        // 503 follow without waiting for the worker.
        for (int i = 0; i < 1500; ++i, ++next)
            ASSERT_TRUE(appendBufferRecord(file, time_, sample(next), capacity));
        finishRollOvers();
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
        ASSERT_TRUE(reader) << round;
        const uint64_t count = reader->count();
        // Only a lower bound: appends made while a drop is running may take the file past its
        // capacity for a time.
        ASSERT_GE(count, capacity.records - step) << round;
        for (uint64_t i = 0; i < count; ++i) {
            // The newest sample is next - 1, so record i of count must hold next - count + i. A
            // sample lost or out of place breaks this run of numbers.
            ASSERT_EQ(idAt(*reader, i), next - count + i) << round << " record " << i;
            ASSERT_EQ(reader->bufferRecord(i)->sequence, i) << round << " numbers in order after a drop beside the appends";
        }
        EXPECT_FALSE(fs::exists(file.string() + ".writing")) << round;
    }
    // One more append, and the wait after it, must bring a file that a burst made too long back to
    // its capacity or below.
    ASSERT_TRUE(appendBufferRecord(file, time_, sample(next++), capacity));
    finishRollOvers();
    EXPECT_LE(RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required)->count(), capacity.records);

    // Fill it again and clear it while the drop may still run.
    while (true) {
        // Goes on until an append reports a full file. That same append sets off a drop, so the
        // removal after the loop can meet the worker at its task.
        const auto appended = appendBufferRecord(file, time_, sample(next++), capacity);
        ASSERT_TRUE(appended);
        if (appended->count >= capacity.records)
            break;
    }
    EXPECT_TRUE(removeRecordFile(file));
    // A drop that was under way when the file was removed has to end without putting the file or
    // its side file back.
    finishRollOvers();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".writing"));
}

TEST_F(RecordFileWriting, LoweredCapacityAndTrimsKeepTheNewest)
{
    const struct {
        const char *name;
        std::function<std::expected<uint64_t, RecordFileError>(const fs::path &)> change;
        uint64_t count;
        // The first value of the record that must now come first; it tells which end of the file
        // was cut.
        uint16_t oldest;
    } cases[] = {
        {"a capacity below the records held",
         [this](const fs::path &f) -> std::expected<uint64_t, RecordFileError> {
             // Ten records meet a capacity of 4: the newest three stay and the new one joins them,
             // giving 7, 8, 9 and 99.
             const auto appended = appendBufferRecord(f, time_, {99}, {4});
             if (!appended)
                 return std::unexpected(appended.error());
             return appended->count;
         },
         4, 7},
        {"keeping the newest 6", [](const fs::path &f) { return keepNewestRecords(f, RecordKind::Buffer, 6); }, 6, 4},
        {"keeping more than there are", [](const fs::path &f) { return keepNewestRecords(f, RecordKind::Buffer, 50); },
         10, 0},
    };
    for (const auto &c : cases) {
        const auto file = path("Buffer6.db");
        // Each case starts from the same ten records, since the one before has changed the file.
        writeBytes(file, bufferFile({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        const auto count = c.change(file);
        ASSERT_TRUE(count) << c.name;
        EXPECT_EQ(*count, c.count) << c.name;
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
        ASSERT_TRUE(reader) << c.name;
        EXPECT_EQ(reader->count(), c.count) << c.name;
        EXPECT_EQ(reader->bufferRecord(0)->values[0], c.oldest) << c.name;
        std::vector<uint32_t> inOrder(c.count);
        // Whatever was cut, the records left are numbered from 0 without a gap.
        std::iota(inOrder.begin(), inOrder.end(), 0u);
        EXPECT_EQ(sequences(file), inOrder) << c.name;
    }
}

TEST_F(RecordFileWriting, DamagedFilesAreRepairedWithoutLosingWholeRecords)
{
    const struct {
        const char *name;
        std::vector<uint8_t> before;
        // The partial record is cut away and the new one takes its place as number 1. A file
        // without a whole header starts over, so its first record is number 0.
        std::vector<uint32_t> after;
    } cases[] = {
        {"partial record after an interrupted append", bufferFile({0}, 5), {0, 1}},
        {"header cut short", std::vector<uint8_t>(10, 0xE9), {0}},
        {"empty file", {}, {0}},
    };
    for (const auto &c : cases) {
        const auto file = path("Buffer4.db");
        writeBytes(file, c.before);
        ASSERT_TRUE(appendBufferRecord(file, time_, {7})) << c.name;
        EXPECT_EQ(sequences(file), c.after) << c.name;
        // An exact size shows that no damaged bytes are left between or after the records: 69
        // bytes with a partial tail become 96.
        EXPECT_EQ(fs::file_size(file), (c.after.size() + 1) * 32) << c.name;
    }
}

// Every way the writer makes a side file beside a record file, with a link planted at the side
// file's name: the link's target keeps its bytes, the record file gets its records, and neither
// the link nor a side file is left behind.
TEST_F(RecordFileWriting, APlantedSideFileLinkIsNeverFollowed)
{
    // Does what bufferFile does, but for a number of records given at run time, where an
    // initializer list would have to spell them out.
    const auto big = [](uint32_t records) {
        std::vector<uint32_t> sequences(records);
        std::iota(sequences.begin(), sequences.end(), 0u);
        auto bytes = headerRecord(RecordKind::Buffer);
        for (const uint32_t sequence : sequences) {
            const auto record = encodeBufferRecord(BufferRecord{sequence, {2024, 1, 31, 8, 5, 9}, {uint16_t(sequence)}});
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    };
    const struct {
        const char *name;
        const char *file;
        std::vector<uint8_t> before;   // empty: no file yet
        std::function<bool(const fs::path &)> write;
        uint64_t count;
    } cases[] = {
        {"the first append makes the header", "Buffer1.db", {},
         [this](const fs::path &f) { return appendBufferRecord(f, time_, {1}).has_value(); }, 1},
        {"a small full buffer rewritten at once", "Buffer2.db", bufferFile({0, 1, 2}),
         [this](const fs::path &f) { return appendBufferRecord(f, time_, {9}, {3}).has_value(); }, 3},
        {"a big full buffer dropping on the worker", "Buffer3.db", big(20'000),
         [this](const fs::path &f) {
             // The file holds 20,000 records already, so this append meets a full file and the
             // drop goes to the worker. The wait makes the size checked below the final one.
             const bool appended = appendBufferRecord(f, time_, {9}, {20'000}).has_value();
             finishRollOvers();
             return appended;
         },
         20'000 - rollOverStep(20'000) + 1},
        {"the newest kept", "Buffer4.db", bufferFile({0, 1, 2, 3}),
         [](const fs::path &f) { return keepNewestRecords(f, RecordKind::Buffer, 2).has_value(); }, 2},
        {"the alarm history made", "Alarm.db", {},
         [this](const fs::path &f) { return appendAlarmRecord(f, time_, 1, u"a").has_value(); }, 1},
    };
    const std::vector<uint8_t> precious{'k', 'e', 'e', 'p'};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = path(c.file);
        const auto target = path("precious.txt");
        const fs::path side = file.string() + ".writing";
        writeBytes(target, precious);
        if (!c.before.empty())
            writeBytes(file, c.before);
        // The link must be in place before the write, at the exact name the writer gives its side
        // file.
        fs::create_symlink(target, side);
        ASSERT_TRUE(c.write(file));
        EXPECT_EQ(bytesOf(target), precious);
        // Alarm and buffer records differ in size, and the header takes one record's room in both,
        // hence the count plus one below.
        const size_t size = fs::path(c.file) == "Alarm.db" ? kAlarmRecordSize : kBufferRecordSize;
        EXPECT_EQ(fs::file_size(file), (c.count + 1) * size);
        // symlink_status looks at the link itself; asking about the path directly would follow it
        // to its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(side)));
        // Had the planted link been moved into place as the finished file, the record file would
        // now be a link.
        EXPECT_FALSE(fs::is_symlink(file));
    }
}

// A record file or data folder that is not what its name says: a link at Alarm.db had the events
// written into its target, and RunDat made a link had every buffer made in the folder it points
// to. Each is refused with its name, and what it points to is left as it was.
TEST_F(RecordFileWriting, ALinkOrFifoAtARecordFileOrItsFolderIsRefused)
{
    const std::vector<uint8_t> precious{'k', 'e', 'e', 'p'};
    const auto target = path("precious.txt");
    const auto elsewhere = path("elsewhere");
    fs::create_directory(elsewhere);
    const struct {
        const char *name;
        fs::path file;
        // Puts the obstacle at the file's path or its folder's, making a parent folder where the
        // case needs one.
        std::function<void(const fs::path &)> plant;
        // Words that must be in the English text, so that a refusal for some other reason does not
        // pass.
        const char *says;
    } cases[] = {
        {"a link at the alarm history", path("Alarm.db"), [&](const fs::path &f) { fs::create_symlink(target, f); },
         "no regular file"},
        {"a link at a buffer file", path("Buffer1.db"), [&](const fs::path &f) { fs::create_symlink(target, f); },
         "no regular file"},
        {"a FIFO at the alarm history", path("fifo") / "Alarm.db",
         [](const fs::path &f) {
             // Opening a FIFO for writing normally waits until somebody reads from it, so the
             // writer has to look at what is there before it opens it, or this case would hang.
             fs::create_directory(f.parent_path());
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         "no regular file"},
        {"the data folder a link", path("RunDat") / "Buffer2.db",
         [&](const fs::path &f) { fs::create_directory_symlink(elsewhere, f.parent_path()); }, "is a link"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(target, precious);
        c.plant(c.file);
        // The alarm append is tried on buffer names too: the refusal depends on what is found at
        // the path and not on the name.
        const auto alarm = appendAlarmRecord(c.file, time_, 1, u"a");
        ASSERT_FALSE(alarm);
        EXPECT_EQ(alarm.error().code, Code::Unwritable);
        EXPECT_NE(alarm.error().text.find(c.says), std::string::npos) << alarm.error().text;
        EXPECT_NE(alarm.error().text.find(c.file.parent_path().string()), std::string::npos) << "the name is given";
        // Appending a sample and making an empty file are separate ways in, and both have to
        // refuse the same path.
        EXPECT_FALSE(appendBufferRecord(c.file, time_, {1}));
        EXPECT_FALSE(ensureRecordFile(c.file, RecordKind::Buffer));
        EXPECT_EQ(bytesOf(target), precious);
        // Stays empty only if nothing was made through the linked folder, side files included.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    // A history already in the folder a linked data folder points to is not written either.
    const auto other = path("other");
    fs::create_directory(other);
    const auto header = headerRecord(RecordKind::Alarm);
    // A good alarm header, so that the refusal can come only from the linked folder and not from
    // the file's contents.
    writeBytes(other / "Alarm.db", header);
    fs::create_directory_symlink(other, path("LinkedRunDat"));
    EXPECT_FALSE(appendAlarmRecord(path("LinkedRunDat") / "Alarm.db", time_, 1, u"a"));
    EXPECT_EQ(bytesOf(other / "Alarm.db"), header);
}

TEST_F(RecordFileWriting, EachDayFileStartsWithItsHeader)
{
    const auto before = path("Buffer5_20240131.db");
    const auto after = path("Buffer5_20240201.db");
    // The caller picks the day's file by its name. A new name starts a new file with its own
    // header, and numbering begins at 0 again.
    ASSERT_TRUE(appendBufferRecord(before, time_, {1}));
    ASSERT_TRUE(appendBufferRecord(after, {2024, 2, 1, 0, 0, 0}, {2}));
    EXPECT_EQ(sequences(before), (std::vector<uint32_t>{0}));
    EXPECT_EQ(sequences(after), (std::vector<uint32_t>{0}));
}

TEST_F(RecordFileWriting, AlarmAppendKeepsFiftyUnitsAndTheNumberByte)
{
    const auto file = path("Alarm.db");
    // Sixty UTF-16 units go in and fifty are kept; the cut is no error. The alarm number 44 must
    // come through beside the full text.
    ASSERT_TRUE(appendAlarmRecord(file, time_, 44, std::u16string(60, u'警')));
    const auto second = appendAlarmRecord(file, time_, 3, u"abc");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->count, 2u);
    // The header takes 112 bytes here as well, so two alarms make 336.
    EXPECT_EQ(fs::file_size(file), 3 * 112u);
    auto reader = RecordFileReader::open(file, RecordKind::Alarm, TagCheck::Required);
    ASSERT_TRUE(reader);
    EXPECT_EQ(alarmText(*reader->alarmRecord(0)), std::u16string(50, u'警'));
    EXPECT_EQ(reader->alarmRecord(0)->number, 44);
    EXPECT_EQ(reader->alarmRecord(1)->sequence, 1u);
    EXPECT_EQ(alarmText(*reader->alarmRecord(1)), u"abc");
    EXPECT_EQ((reader->alarmRecord(1)->time), (RecordTime{2024, 1, 31, 23, 59, 58}));
}

TEST_F(RecordFileWriting, FailuresAreErrorsNotCrashes)
{
    // A missing data folder is made; one that cannot be (a file in its place) is an error.
    EXPECT_TRUE(appendBufferRecord(path("RunDat") / "Buffer1.db", time_, {1}));
    // A plain file where a folder is needed: no folder can be made below it, and its three bytes
    // must survive the attempt.
    writeBytes(path("blocked"), {1, 2, 3});
    const auto append = appendBufferRecord(path("blocked") / "RunDat" / "Buffer1.db", time_, {1});
    ASSERT_FALSE(append);
    EXPECT_EQ(append.error().code, Code::Unwritable);
    EXPECT_EQ(bytesOf(path("blocked")), (std::vector<uint8_t>{1, 2, 3}));
    // Removing a file that is not there reports false; the same call at the end succeeds because
    // ensureRecordFile has made the file by then.
    EXPECT_FALSE(removeRecordFile(path("Buffer9.db")));
    const auto open = RecordFileReader::open(path("Buffer9.db"), RecordKind::Buffer, TagCheck::Skipped);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().code, Code::Missing);
    // Makes a file with just its header and gives the number of records in it, 0.
    EXPECT_EQ(*ensureRecordFile(path("Buffer9.db"), RecordKind::Buffer), 0u);
    fs::create_directory(path("Buffer8.db"));   // a folder where the file should be
    EXPECT_EQ(ensureRecordFile(path("Buffer8.db"), RecordKind::Buffer).error().code, Code::Unwritable);
    EXPECT_EQ(appendBufferRecord(path("Buffer8.db"), time_, {1}).error().code, Code::Unwritable);
    EXPECT_TRUE(removeRecordFile(path("Buffer9.db")));
}

// Every failure carries its text in both interface languages, the same step named in each and the
// system's reason after it as the system words it, so that Orvex can show the one in use.
TEST_F(RecordFileWriting, FailuresSayTheSameInBothLanguages)
{
    writeBytes(path("blocked"), {1, 2, 3});
    fs::create_directory(path("Buffer8.db"));
    // 64 bytes are enough for a whole header, so the reader gets as far as the tag; the three
    // bytes of the next file are not.
    writeBytes(path("Plain.db"), std::vector<uint8_t>(64, 'x'));
    writeBytes(path("Short.db"), {1, 2, 3});
    const auto reading = [](const fs::path &file) {
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
        // A file that opens after all gives an error with empty texts, in which the expected words
        // are not found.
        return reader ? RecordFileError{} : reader.error();
    };
    const struct {
        const char *name;
        std::function<RecordFileError()> failure;
        const char *chinese, *english;
    } cases[] = {
        {"a data folder that cannot be made",
         [&] { return appendBufferRecord(path("blocked") / "RunDat" / "Buffer1.db", time_, {1}).error(); }, "无法创建 ",
         "cannot create "},
        {"a folder where the file should be", [&] { return appendBufferRecord(path("Buffer8.db"), time_, {1}).error(); },
         " 不是普通文件", " is no regular file"},
        {"no file to read", [&] { return reading(path("Buffer9.db")); }, "没有记录文件 ", "no record file "},
        {"a file without the tag", [&] { return reading(path("Plain.db")); }, "第 12..31 字节不是标记",
         "bytes 12..31 are not the tag"},
        {"a file shorter than its header", [&] { return reading(path("Short.db")); }, "比文件头还短", "shorter than its header"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordFileError error = c.failure();
        EXPECT_NE(error.chineseText.find(c.chinese), std::string::npos) << error.chineseText;
        EXPECT_NE(error.text.find(c.english), std::string::npos) << error.text;
        // The two checks crosswise make sure that neither text is a copy of the other or a mixture
        // of both.
        EXPECT_EQ(error.chineseText.find(c.english), std::string::npos) << error.chineseText;
        EXPECT_EQ(error.text.find(c.chinese), std::string::npos) << error.text;
    }
}

// A full disk as a write sees it: the process may not make the file any longer (EFBIG), which
// fails the write exactly where ENOSPC would.
class FileSizeLimit {
public:
    // Lowers the limit for as long as the object lives. It holds for the whole process, so the
    // object belongs in a narrow scope.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process; ignored, it lets the write return an error that
        // the writer can handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one stays, because a process without special
        // rights could not raise it again.
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(RecordFileWriting, FullDiskFailsTheAppendAndKeepsTheRecords)
{
    const auto file = path("Buffer1.db");
    ASSERT_TRUE(appendBufferRecord(file, time_, {1}));
    ASSERT_TRUE(appendBufferRecord(file, time_, {2}));
    const auto before = bytesOf(file);
    {
        // The limit is the file's present size, 96 bytes, so the append cannot add a single byte.
        const FileSizeLimit full(before.size());
        const auto append = appendBufferRecord(file, time_, {3});
        ASSERT_FALSE(append);
        EXPECT_EQ(append.error().code, Code::Unwritable);
        EXPECT_NE(append.error().text.find("Buffer1.db"), std::string::npos) << append.error().text;
    }
    {
        // The roll-over of a full buffer writes a new file beside it: refused as well, the old
        // file kept and the new one removed.
        const FileSizeLimit full(before.size() - 1);
        EXPECT_FALSE(appendBufferRecord(file, time_, {3}, {2}));
    }
    // The same bytes as before both failures: no part of a record was left at the end.
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(sequences(file), (std::vector<uint32_t>{0, 1}));
    EXPECT_FALSE(fs::exists(file.string() + ".writing"));
    // With the limit lifted the append works again and takes number 2, so the failures left
    // nothing behind that stops later writes.
    ASSERT_TRUE(appendBufferRecord(file, time_, {3}));
    EXPECT_EQ(sequences(file), (std::vector<uint32_t>{0, 1, 2}));
}

// A writer's failures are told once, and once more when the file is written again.
TEST(AppendWatch, ReportsTheFirstFailureAndTheRecoveryOfEachFile)
{
    const RecordFileError full{Code::Unwritable, 0, "cannot append to /d/Buffer1.db: No space left on device",
                               "无法追加到 /d/Buffer1.db: No space left on device"};
    const struct {
        const char *name;
        std::string path;
        bool fails;
        // Empty where the watch must stay silent.
        std::optional<AppendChange::Kind> change;
    } steps[] = {
        {"a good write says nothing", "/d/Buffer1.db", false, std::nullopt},
        {"the first failure is told", "/d/Buffer1.db", true, AppendChange::Kind::Failed},
        {"the next failures are not", "/d/Buffer1.db", true, std::nullopt},
        {"another file's failure is its own", "/d/Alarm.db", true, AppendChange::Kind::Failed},
        {"the recovery is told", "/d/Buffer1.db", false, AppendChange::Kind::Recovered},
        {"and only once", "/d/Buffer1.db", false, std::nullopt},
        {"a new failure is told again", "/d/Buffer1.db", true, AppendChange::Kind::Failed},
    };
    // One watch for all the steps, so each answer depends on the steps before it and their order
    // matters.
    AppendWatch watch;
    for (const auto &s : steps) {
        // A step that fails passes the error, one that succeeds passes nothing; an answer comes
        // back only when the state of that file changes.
        const auto change = watch.note(s.path, s.fails ? std::optional(full) : std::nullopt);
        // Ends the test on a mismatch, since the lines below read the expected change and may do
        // so only if there is one.
        ASSERT_EQ(change.has_value(), s.change.has_value()) << s.name;
        if (!change)
            continue;
        EXPECT_EQ(change->kind, *s.change) << s.name;
        EXPECT_EQ(change->path, s.path) << s.name;
        // The reason is the error's own text, unchanged, and is empty on a recovery. The path
        // comes from the call, so for Alarm.db the two name different files here.
        EXPECT_EQ(change->reason, s.fails ? full.text : "") << s.name;
        EXPECT_EQ(change->chineseReason, s.fails ? full.chineseText : "") << s.name;
    }
    // Alarm.db failed once and was not written since; the recovery of the other file must not have
    // cleared it.
    EXPECT_TRUE(watch.failing("/d/Alarm.db"));
}

} // namespace
} // namespace records
