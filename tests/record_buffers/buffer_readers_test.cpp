// The record tables' and history trends' readers over files the writer made, short files and
// files that are missing.
#include "buffer_fixture.h"

#include "records/record_buffers/buffer_readers.h"
#include "records/record_buffers/trend_store.h"
#include "records/record_file/record_file_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>

namespace records {
namespace {

using testing_support::DataFolder;

// The files are made by the real writer, so these tests also tie the readers to the layout it
// produces. Distinct values per record and position let a wrong record or a wrong offset show up
// in the number itself.
class BufferReaders : public DataFolder {
protected:
    // Records whose values are 100 * record + value index, one second apart.
    std::filesystem::path bufferWith(int records, const std::string &name = "Buffer1.db")
    {
        const auto path = file(name);
        // Creating the file first gives bufferWith(0) a file that holds its header and no records.
        ensureRecordFile(path, RecordKind::Buffer);
        // The record number doubles as the second of its time, so record 3 reads 08:05:03 and its
        // values run from 300 to 309. Counts should stay within 60 for the times to remain real.
        for (int r = 0; r < records; ++r) {
            std::array<uint16_t, kBufferValues> values{};
            for (size_t v = 0; v < values.size(); ++v)
                values[v] = uint16_t(100 * r + int(v));
            appendBufferRecord(path, {2024, 1, 31, 8, 5, uint16_t(r)}, values);
        }
        return path;
    }
    // The append creates the file if needed. The name is fixed, so a second call in one test would
    // add a record behind the first instead of starting over.
    std::filesystem::path bufferWithRecord(const std::array<uint16_t, kBufferValues> &values)
    {
        const auto path = file("Values.db");
        appendBufferRecord(path, {2024, 12, 1, 23, 0, 7}, values);
        return path;
    }
};

TEST_F(BufferReaders, DisplayInfoReadsTheRecordOrTheLastOne)
{
    const auto four = bufferWith(4);
    const auto empty = bufferWith(0, "Empty.db");
    // Value v of a record stands at element 2 + v of the display data. For the file without
    // records the first value is the tag's two letters read low byte first: 'S' is 0x53 and 'Q' is
    // 0x51, which gives 0x5153.
    const struct {
        const char *name;
        std::filesystem::path path;
        int32_t index;
        std::string date, time;
        int32_t firstValue;
    } cases[] = {
        {"oldest record", four, 0, "2024-01-31", "08:05:00", 0},
        {"newest record", four, 3, "2024-01-31", "08:05:03", 300},
        {"index past the end reads the last", four, 10, "2024-01-31", "08:05:03", 300},
        // The header's stamp 2015-08-01 21:30:50, its tag "SQ" as the first value.
        {"a file of its header alone reads the header", empty, 5, "2015-08-01", "21:30:50", 'S' | 'Q' << 8},
    };
    for (const auto &c : cases) {
        const auto out = Buffer_GetDispInfo(c.path, c.index);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->date, c.date) << c.name;
        EXPECT_EQ(out->time, c.time) << c.name;
        EXPECT_EQ(out->data[2], c.firstValue) << c.name;
        EXPECT_EQ(out->data[0], 0) << c.name;
    }
}

TEST_F(BufferReaders, DisplayInfoLeavesOutputsUnchangedWhereThereIsNothingToRead)
{
    const auto four = bufferWith(4);
    // The unnamed stream closes at the end of the statement, so its twelve bytes are on disk
    // before the reader looks. They are too few to read a record from.
    std::ofstream(file("Short.db"), std::ios::binary) << "E9 too short";
    EXPECT_FALSE(Buffer_GetDispInfo(file("Missing.db"), 0));
    EXPECT_FALSE(Buffer_GetDispInfo(file("Short.db"), 0));
    // A negative index gives no result, unlike an index past the end, which falls back to the last
    // record.
    EXPECT_FALSE(Buffer_GetDispInfo(four, -1));
}

TEST_F(BufferReaders, DisplayValuesAreUnsigned)
{
    // The values are widened to 32 bits without a sign, so 0xFFFF shows as 65535 and not -1. The
    // tenth value lands at element 2 + 9 = 11.
    const auto path = bufferWithRecord({0xFFFF, 0x8000, 1, 0, 0, 0, 0, 0, 0, 0xFFFE});
    const auto out = Buffer_GetDispInfo(path, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->data[2], 65535);
    EXPECT_EQ(out->data[3], 32768);
    EXPECT_EQ(out->data[11], 65534);
    EXPECT_EQ(out->date, "2024-12-01");
    EXPECT_EQ(out->time, "23:00:07");
}

TEST(ScaleToInt, RoundsHalvesToTheEvenNeighbour)
{
    // The value is multiplied by ten n times and then rounded: 2.25 with n = 1 is exactly 22.5 and
    // goes to 22. 2.25, 2.5 and 3.5 have exact binary forms, so these are true halves. The lower
    // bound is the negated maximum, one above the smallest int32.
    const struct {
        const char *name;
        int32_t n;
        float x;
        int32_t expected;
    } cases[] = {
        {"22.5 goes down to even", 1, 2.25f, 22},
        {"negative rounds as the negative of its magnitude", 1, -2.25f, -22},
        {"2.5 without scaling goes down to even", 0, 2.5f, 2},
        {"3.5 goes up to even", 0, 3.5f, 4},
        {"two decimals", 2, 1.5f, 150},
        {"above the half goes up", 0, 2.51f, 3},
        {"negative count scales nothing", -3, 7.0f, 7},
        {"too large is held at the top", 12, 5.0f, std::numeric_limits<int32_t>::max()},
        {"too small is held at the bottom", 0, -1e20f, -std::numeric_limits<int32_t>::max()},
        {"infinity is held", 0, std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {"NaN gives 0", 1, std::numeric_limits<float>::quiet_NaN(), 0},
        {"huge count ends", 1000000000, 1.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScaleToInt(c.n, c.x), c.expected) << c.name;
}

TEST_F(BufferReaders, TrendWindowNearTheEndStartsOneRecordEarlier)
{
    const auto path = bufferWith(14);
    TrendStore store;
    // In order: slot 1, cursor at point 2, signed 16-bit values, no decimals, ten points from
    // record 5, and pens on values 0 and 9. Records 5 to 14 would pass the last one, 13, so the
    // window becomes 4 to 13.
    const TrendRequest request{1, 2, 0, 0, 10, 5, {0, 9, -1, -1, -1}};
    LoadTrendFromBuffer(store, request, path);
    const TrendSlot &s = *store.slot(1);
    EXPECT_EQ(s[6], 14);
    // The series follow the 15 head elements one pen after another: point i of pen p, counted from
    // 0, is at 15 + p * 10 + i. Offset -1 leaves a pen out and its series stays 0.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s[size_t(15 + i)], 100 * (4 + i)) << "pen 1 at " << i;
        EXPECT_EQ(s[size_t(15 + 10 + i)], 100 * (4 + i) + 9) << "pen 2 at " << i;
        EXPECT_EQ(s[size_t(15 + 20 + i)], 0) << "pen 3 is left out";
    }
    // The cursor is the third record of the window, record 6.
    EXPECT_EQ(std::vector<int32_t>(s.begin(), s.begin() + 6), (std::vector<int32_t>{2024, 1, 31, 8, 5, 6}));
    // The pens' values at the cursor start at element 10. Window start 4 plus cursor 2 is record
    // 6, hence 600 and 609.
    EXPECT_EQ(s[10], 600);
    EXPECT_EQ(s[11], 609);
}

TEST_F(BufferReaders, TrendValueTypes)
{
    // The float's bits are split over two values, low word first, just as the 32-bit integer
    // before it: 0x5678 and then 0x1234 give 0x12345678.
    const uint32_t f = std::bit_cast<uint32_t>(-12.345f);
    const auto path = bufferWithRecord({0xFFFE, 0x5678, 0x1234, uint16_t(f), uint16_t(f >> 16), 0, 0, 0, 0, 0xAAAA});
    // Two decimals scale -12.345 to the half -1234.5, which goes to the even -1234. At offset 9
    // there is no eleventh value to supply the high word, so 0 is used.
    const struct {
        const char *name;
        uint8_t valueType;
        int32_t decimals;
        int8_t offset;
        int32_t expected;
    } cases[] = {
        {"signed 16-bit", 0, 0, 0, -2},
        {"unsigned 32-bit, low word first", 1, 0, 1, 0x12345678},
        {"float rounded", 2, 0, 3, -12},
        {"float with two decimals", 2, 2, 3, -1234},
        {"32 bits at the last value take 0 for the missing high word", 1, 0, 9, 0xAAAA},
        {"an unknown value type gives 0", 7, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // One point with the cursor on it puts the same value into the series at element 15 and
        // the cursor field at element 10.
        TrendStore store;
        LoadTrendFromBuffer(store, TrendRequest{2, 0, c.valueType, c.decimals, 1, 0, {c.offset, -1, -1, -1, -1}}, path);
        EXPECT_EQ((*store.slot(2))[15], c.expected) << c.name;
        EXPECT_EQ((*store.slot(2))[10], c.expected) << c.name << " at the cursor";
    }
}

TEST_F(BufferReaders, TrendRequestsThatFitNoSlotOrFileLoadNothing)
{
    const auto path = bufferWith(3);
    // Five series of 198 points behind the 15 head elements would need 15 + 5 * 198 = 1005
    // elements. Pen offsets run from 0 to 9, so 10 counts as no pen.
    const struct {
        const char *name;
        TrendRequest request;
        std::filesystem::path path;
        int32_t records;       // element 6
        int32_t firstValue;    // element 15
    } cases[] = {
        {"a missing file leaves the head zeroed", {3, 255, 0, 0, 2, 0, {0, -1, -1, -1, -1}}, file("None.db"), 0, -7},
        {"a count past five series loads no series", {3, 255, 0, 0, 198, 0, {0, -1, -1, -1, -1}}, path, 3, -7},
        {"a negative count loads no series", {3, 255, 0, 0, -1, 0, {0, -1, -1, -1, -1}}, path, 3, -7},
        {"a pen offset past the ten values is no pen", {3, 255, 0, 0, 2, 0, {10, -1, -1, -1, -1}}, path, 3, -7},
        {"a read past the end keeps what was read", {3, 255, 0, 0, 5, 1, {0, -1, -1, -1, -1}}, path, 3, 0},
    };
    for (const auto &c : cases) {
        TrendStore store;
        // Filling with -7 separates elements that were never written from those set to 0.
        store.slot(3)->fill(-7);
        LoadTrendFromBuffer(store, c.request, c.path);
        const TrendSlot &s = *store.slot(3);
        EXPECT_EQ(s[0], 0) << c.name << ": the cursor lies outside the window";
        EXPECT_EQ(s[6], c.records) << c.name;
        EXPECT_EQ(s[15], c.firstValue) << c.name;
    }
    // Three records from 0 on: the fourth read fails and its elements keep what they held.
    TrendStore store;
    store.slot(3)->fill(-7);
    LoadTrendFromBuffer(store, TrendRequest{3, 0, 0, 0, 5, 1, {0, -1, -1, -1, -1}}, path);
    EXPECT_EQ(std::vector<int32_t>(store.slot(3)->begin() + 15, store.slot(3)->begin() + 20),
              (std::vector<int32_t>{0, 100, 200, -7, -7}));
}

TEST_F(BufferReaders, TrendSlotNumbersWrapAtTwentyOne)
{
    const auto path = bufferWith(1);
    TrendStore store;
    LoadTrendFromBuffer(store, TrendRequest{21, 0, 0, 0, 1, 0, {0, -1, -1, -1, -1}}, path);
    // The slot number is taken modulo 21, and 21 gives 0, which names no slot, so nothing may be
    // loaded anywhere. 22 gives slot 1.
    for (int slot = 1; slot <= kTrendSlotCount; ++slot)
        EXPECT_EQ((*store.slot(slot))[6], 0) << "slot " << slot;
    LoadTrendFromBuffer(store, TrendRequest{22, 0, 0, 0, 1, 0, {0, -1, -1, -1, -1}}, path);
    EXPECT_EQ((*store.slot(1))[6], 1);
    EXPECT_EQ(store.slot(0), nullptr);
    EXPECT_EQ(store.slot(21), nullptr);
    (*store.slot(1))[7] = 5;
    // Both element 6, the record count, and element 7 are set back to 0.
    store.resetCounts();
    EXPECT_EQ((*store.slot(1))[6], 0);
    EXPECT_EQ((*store.slot(1))[7], 0);
}

} // namespace
} // namespace records
