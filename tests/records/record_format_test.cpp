// The record layout byte for byte: header, both record kinds, counts, names and the two-digit field.
#include "records/record_file/record_file_names.h"
#include "records/record_file/record_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace records {
namespace {

// Checks the binary layout of the record files without opening one: headers and records are
// encoded in memory and compared with literal bytes, and file sizes and names are worked out from
// plain arguments. The fixed offsets come first, then round trips through encoder and decoder,
// then the helpers for counting, digits and names. Round trips alone would miss an encoder and a
// decoder that changed together, so the literal bytes are what protects files already written. The
// tests share no state and can run in any order.
TEST(RecordHeader, BufferHeaderBytes)
{
    // Numbers are stored low byte first, so 2015 = 0x07DF appears as DF 07. Twelve bytes of
    // numbers and the 20 letters of the tag make 32, the size of one buffer record.
    const std::vector<uint8_t> expected = {
        0xE9, 0x16, 0xE9, 0x16,   // magic 0x16E916E9
        0xDF, 0x07,               // 2015
        8, 1, 21, 30,             // month, day, hour, minute
        50, 0,                    // u16 50
        'S', 'Q', 'L', ':', 'Z', 'e', 'm', 'l', 'o', 'r',
        'R', 'e', 'c', 'o', 'r', 'd', 'F', 'i', 'l', 'e',   // RecordFileTag
    };
    EXPECT_EQ(headerRecord(RecordKind::Buffer), expected);
}

TEST(RecordHeader, AlarmHeaderIsTheBufferHeaderPaddedWithZeros)
{
    const auto alarm = headerRecord(RecordKind::Alarm);
    const auto buffer = headerRecord(RecordKind::Buffer);
    // Fatal on purpose: the comparisons below read 32 bytes from the alarm header and step to its
    // byte 32, which is only valid once the size is known.
    ASSERT_EQ(alarm.size(), 112u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), alarm.begin()));
    EXPECT_TRUE(std::all_of(alarm.begin() + 32, alarm.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(hasRecordFileTag(alarm));
}

TEST(RecordHeader, TagCheckLooksAtBytes12To31Only)
{
    auto header = headerRecord(RecordKind::Buffer);
    header[0] = 'S';   // anything before the tag may differ
    EXPECT_TRUE(hasRecordFileTag(header));
    // Byte 31 is the last letter of the tag; flipping its low bit turns 'e' into 'd', so a check
    // that stopped one byte early would be caught.
    header[31] ^= 1;
    EXPECT_FALSE(hasRecordFileTag(header));
    const auto whole = headerRecord(RecordKind::Buffer);
    // A header one byte short is refused even though the 31 bytes it has are right.
    EXPECT_FALSE(hasRecordFileTag(std::span(whole).first(31)));
}

TEST(BufferRecordLayout, FieldsAtTheirBytes)
{
    const uint8_t bytes[] = {
        0x78, 0x00, 0x00, 0x00,   // sequence 120
        0xE8, 0x07,               // 2024
        1, 31, 8, 5,              // 31 January, 08:05
        9, 0,                     // second, u16
        1, 0, 0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80,   // values 1..10
    };
    const auto record = decodeBufferRecord(bytes);
    // The lines below dereference the optional, so an empty result has to end the test here.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sequence, 120u);
    EXPECT_EQ(record->time, (RecordTime{2024, 1, 31, 8, 5, 9}));
    EXPECT_EQ(record->values[0], 1);
    EXPECT_EQ(record->values[1], 0xFFFF);
    EXPECT_EQ(record->values[2], 0x1234);
    EXPECT_EQ(record->values[9], 0x8000);
    EXPECT_TRUE(std::ranges::equal(encodeBufferRecord(*record), bytes));
    EXPECT_EQ(recordDateText(record->time), "2024-01-31");
    EXPECT_EQ(recordTimeText(record->time), "08:05:09");
    EXPECT_EQ(recordStampText({2024, 3, 7, 9, 5, 0}), "2024-03-07/09:05:00");
    EXPECT_EQ(recordTimeText({2024, 1, 1, 0, 0, 256 + 9}), "00:00:09") << "the low byte of the second";
}

TEST(AlarmRecordLayout, FieldsAtTheirBytes)
{
    // The text starts at byte 12 with two bytes per unit, so the fourth letter of "Pump" is at 12
    // + 3 * 2 = 18. Fifty units end at byte 112, the full record size.
    AlarmRecord record{7, RecordTime{2024, 3, 7, 9, 5, 0}, 44, alarmTextUnits(u"Pump")};
    const auto bytes = encodeAlarmRecord(record);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[10], 0);    // second, one byte
    EXPECT_EQ(bytes[11], 44);   // alarm number
    EXPECT_EQ(bytes[12], 'P');
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[18], 'p');
    EXPECT_TRUE(std::all_of(bytes.begin() + 20, bytes.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(decodeAlarmRecord(bytes), record);
}

TEST(RecordRoundTrip, BufferRecords)
{
    const struct {
        const char *name;
        BufferRecord record;
    } cases[] = {
        {"all zero", {}},
        {"largest fields", {0xFFFFFFFF, {0xFFFF, 255, 255, 255, 255, 0xFFFF}, {}}},
        {"every value different", {3, {2026, 12, 16, 6, 13, 59}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFF}}},
    };
    for (const auto &c : cases) {
        const auto bytes = encodeBufferRecord(c.record);
        EXPECT_EQ(decodeBufferRecord(bytes), c.record) << c.name;
        EXPECT_FALSE(decodeBufferRecord(std::span(bytes).first(31))) << c.name << ": one byte short";
    }
}

TEST(RecordRoundTrip, AlarmTexts)
{
    const std::u16string sixty(60, u'字');
    const struct {
        const char *name;
        std::u16string text;
        std::u16string readBack;
    } cases[] = {
        {"empty text is 50 zero units", u"", u""},
        {"three characters then 47 zeros", u"abc", u"abc"},
        {"sixty characters keep the first 50", sixty, sixty.substr(0, 50)},
        {"exactly fifty, no terminator", std::u16string(50, u'x'), std::u16string(50, u'x')},
    };
    for (const auto &c : cases) {
        const AlarmRecord record{1, {2024, 1, 1, 0, 0, 0}, 3, alarmTextUnits(c.text)};
        const auto decoded = decodeAlarmRecord(encodeAlarmRecord(record));
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(alarmText(*decoded), c.readBack) << c.name;
    }
}

TEST(RecordCount, FromFileSize)
{
    // The header takes up one whole slot of the record size: 5 * 112 bytes are five slots, which
    // leaves 4 records. Sizes below one slot must give 0 and not wrap around below zero, and a
    // record size of 0 must not be divided by.
    const struct {
        const char *name;
        uint64_t size;
        size_t recordSize;
        uint64_t count;
    } cases[] = {
        {"only the header", 32, 32, 0},
        {"100 bytes hold 2 records, 4 bytes ignored", 100, 32, 2},
        {"empty file", 0, 32, 0},
        {"truncated header", 31, 32, 0},
        {"five alarm slots", 5 * 112, 112, 4},
        {"record size 0", 100, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordCountForSize(c.size, c.recordSize), c.count) << c.name;
}

TEST(ByteToTwoDigits, LowByteWithOneLeadingZero)
{
    // Only the low byte counts: 263 gives 7 and -1 gives 255. Two digits are a minimum, so values
    // from 100 up print three.
    const struct {
        int n;
        const char *text;
    } cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {200, "200"}, {256 + 7, "07"}, {-1, "255"}};
    for (const auto &c : cases)
        EXPECT_EQ(ByteToTwoDigits(c.n), c.text) << c.n;
}

TEST(RecordFileNames, PatternsOfTheDataFolder)
{
    // The folder is joined as it stands, so callers pass it with its closing slash.
    EXPECT_EQ(bufferFileName("/d/RunDat/", 3), "/d/RunDat/Buffer3.db");
    EXPECT_EQ(dailyBufferFileName("/d/RunDat/", 3, 2024, 1, 31), "/d/RunDat/Buffer3_20240131.db");
    // The third argument picks the pattern: 100 gives the plain name and leaves the date unused, 0
    // gives the dated one.
    EXPECT_EQ(bufferFileNameFor("/d/", 12, 100, 2024, 1, 31), "/d/Buffer12.db");
    EXPECT_EQ(bufferFileNameFor("/d/", 12, 0, 2024, 1, 31), "/d/Buffer12_20240131.db");
    EXPECT_EQ(alarmFileName("/d/"), "/d/Alarm.db");
}

} // namespace
} // namespace records
