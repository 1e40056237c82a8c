// The one layout of the record files (record buffers and Alarm.db) that Orvex writes and Orvex,
// Folivo and Dabrin read: header, records, tag and the helpers every reader formats with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr uint32_t kRecordFileMagic = 0x16E916E9;
// Compiled into the writer and every reader; Folivo and Dabrin recognise a record file by it.
inline constexpr std::string_view RecordFileTag = "SQL:ZemlorRecordFile";
static_assert(RecordFileTag.size() == 20);

inline constexpr size_t kBufferRecordSize = 32;
inline constexpr size_t kAlarmRecordSize = 112;
inline constexpr size_t kAlarmTextUnits = 50;
inline constexpr size_t kBufferValues = 10;

enum class RecordKind : uint8_t { Buffer, Alarm };

constexpr size_t recordSize(RecordKind kind)
{
    return kind == RecordKind::Buffer ? kBufferRecordSize : kAlarmRecordSize;
}

// Local date and time of an append. An alarm record keeps only the low byte of the second.
struct RecordTime {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint16_t second = 0;

    bool operator==(const RecordTime &) const = default;
};

struct BufferRecord {
    uint32_t sequence = 0;   // the number of data records the file held before this one
    RecordTime time;
    std::array<uint16_t, kBufferValues> values{};

    bool operator==(const BufferRecord &) const = default;
};

struct AlarmRecord {
    uint32_t sequence = 0;
    RecordTime time;
    uint8_t number = 0;      // the low byte of the alarm number
    std::array<char16_t, kAlarmTextUnits> text{};   // UTF-16, zero-filled

    bool operator==(const AlarmRecord &) const = default;
};

// The first record of every record file: magic, the stamp 2015-08-01 21:30:50, the tag, and in
// Alarm.db zeros up to 112 bytes.
std::vector<uint8_t> headerRecord(RecordKind kind);

std::array<uint8_t, kBufferRecordSize> encodeBufferRecord(const BufferRecord &record);
std::array<uint8_t, kAlarmRecordSize> encodeAlarmRecord(const AlarmRecord &record);

// nullopt when fewer bytes than one record are given; extra bytes are not looked at.
std::optional<BufferRecord> decodeBufferRecord(std::span<const uint8_t> bytes);
std::optional<AlarmRecord> decodeAlarmRecord(std::span<const uint8_t> bytes);

// Bytes 12..31 of a header against RecordFileTag; false for fewer than 32 bytes.
bool hasRecordFileTag(std::span<const uint8_t> header);

// Data records in a file of that size: whole records after the header. 0 when not even the
// header is whole, and 0 for a record size of 0.
uint64_t recordCountForSize(uint64_t fileSize, size_t recordSize);

// The first 50 code units of the text, the rest zero; a longer text is cut there.
std::array<char16_t, kAlarmTextUnits> alarmTextUnits(std::u16string_view text);
// The stored text up to its first zero unit.
std::u16string alarmText(const AlarmRecord &record);

// The decimal text of the low byte of n, with one "0" in front when shorter than two characters.
std::string ByteToTwoDigits(int n);

// "2024-01-31" and "08:05:09": the year plain, the rest through ByteToTwoDigits.
std::string recordDateText(const RecordTime &time);
std::string recordTimeText(const RecordTime &time);
// "2024-01-31/08:05:09": the alarm tables', Folivo's and Dabrin's one-column stamp.
std::string recordStampText(const RecordTime &time);

} // namespace records
