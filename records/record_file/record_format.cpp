/*
 * Turns records into fixed-size byte blocks and back, and formats their times and alarm text for
 * display. Both kinds share one layout: sequence at byte 0, time stamp from byte 4, payload from
 * byte 12, with an alarm's number squeezed into byte 11. The header fills one record slot, so
 * record positions and counts follow from the file size alone. Encoders write at fixed offsets
 * while decoders read in sequence, so a layout change must be made in both.
 */
#include "records/record_file/record_format.h"

#include "records/record_file/record_bytes.h"

#include <algorithm>

namespace records {

namespace {

// Bytes 4..11 have the layout of a time stamp; u16 50 is byte 50 then 0 in either kind.
void putStamp(std::span<uint8_t> out, const RecordTime &time, bool wideSecond)
{
    putU16(out, 4, time.year);
    out[6] = time.month;
    out[7] = time.day;
    out[8] = time.hour;
    out[9] = time.minute;
    // An alarm's second takes byte 10 alone, leaving byte 11 for its number.
    if (wideSecond)
        putU16(out, 10, time.second);
    else
        out[10] = static_cast<uint8_t>(time.second);
}

// Expects the reader just past the sequence, at byte 4. The reads are dereferenced unchecked, so
// callers must have verified the record's length first.
RecordTime readStamp(ByteReader &in, bool wideSecond)
{
    RecordTime time;
    time.year = *in.u16();
    time.month = *in.u8();
    time.day = *in.u8();
    time.hour = *in.u8();
    time.minute = *in.u8();
    time.second = wideSecond ? *in.u16() : *in.u8();
    return time;
}

} // namespace

std::vector<uint8_t> headerRecord(RecordKind kind)
{
    std::vector<uint8_t> header(recordSize(kind), 0);
    putU32(header, 0, kRecordFileMagic);
    putStamp(header, RecordTime{2015, 8, 1, 21, 30, 50}, true);
    std::copy(RecordFileTag.begin(), RecordFileTag.end(), header.begin() + 12);
    return header;
}

std::array<uint8_t, kBufferRecordSize> encodeBufferRecord(const BufferRecord &record)
{
    std::array<uint8_t, kBufferRecordSize> out{};
    putU32(out, 0, record.sequence);
    putStamp(out, record.time, true);
    for (size_t i = 0; i < kBufferValues; ++i)
        putU16(out, 12 + 2 * i, record.values[i]);
    return out;
}

std::array<uint8_t, kAlarmRecordSize> encodeAlarmRecord(const AlarmRecord &record)
{
    std::array<uint8_t, kAlarmRecordSize> out{};
    putU32(out, 0, record.sequence);
    putStamp(out, record.time, false);
    out[11] = record.number;
    for (size_t i = 0; i < kAlarmTextUnits; ++i)
        putU16(out, 12 + 2 * i, static_cast<uint16_t>(record.text[i]));
    return out;
}

std::optional<BufferRecord> decodeBufferRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kBufferRecordSize)
        return std::nullopt;
    ByteReader in(bytes.first(kBufferRecordSize));
    BufferRecord record;
    record.sequence = *in.u32();
    record.time = readStamp(in, true);
    for (auto &value : record.values)
        value = *in.u16();
    return record;
}

std::optional<AlarmRecord> decodeAlarmRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kAlarmRecordSize)
        return std::nullopt;
    ByteReader in(bytes.first(kAlarmRecordSize));
    AlarmRecord record;
    record.sequence = *in.u32();
    record.time = readStamp(in, false);
    // The narrow stamp ended at byte 10, so the next byte is the number.
    record.number = *in.u8();
    for (auto &unit : record.text)
        unit = static_cast<char16_t>(*in.u16());
    return record;
}

bool hasRecordFileTag(std::span<const uint8_t> header)
{
    if (header.size() < 12 + RecordFileTag.size())
        return false;
    // The cast keeps tag characters above 127 from comparing as negative where char is signed.
    return std::equal(RecordFileTag.begin(), RecordFileTag.end(), header.begin() + 12,
                      [](char tag, uint8_t byte) { return static_cast<uint8_t>(tag) == byte; });
}

uint64_t recordCountForSize(uint64_t fileSize, size_t recordSize)
{
    if (recordSize == 0 || fileSize < recordSize)
        return 0;
    // The division drops a partly written last record and the subtraction takes off the header:
    // 100 bytes of 32-byte records give 3 - 1 = 2. The check above keeps the unsigned result from
    // wrapping below zero.
    return fileSize / recordSize - 1;
}

// Longer text is cut to fit; shorter text is padded with zeros, which alarmText takes as its end.
std::array<char16_t, kAlarmTextUnits> alarmTextUnits(std::u16string_view text)
{
    std::array<char16_t, kAlarmTextUnits> units{};
    std::copy_n(text.begin(), std::min(text.size(), units.size()), units.begin());
    return units;
}

std::u16string alarmText(const AlarmRecord &record)
{
    // Text filling every unit has no terminator; find then returns the array's end and all of it
    // is kept.
    const auto end = std::find(record.text.begin(), record.text.end(), u'\0');
    return std::u16string(record.text.begin(), end);
}

std::string ByteToTwoDigits(int n)
{
    // Only the low byte counts, and three digits stay whole: 7 gives "07", 123 gives "123".
    std::string text = std::to_string(n & 0xFF);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

std::string recordDateText(const RecordTime &time)
{
    return std::to_string(time.year) + '-' + ByteToTwoDigits(time.month) + '-' + ByteToTwoDigits(time.day);
}

std::string recordTimeText(const RecordTime &time)
{
    return ByteToTwoDigits(time.hour) + ':' + ByteToTwoDigits(time.minute) + ':' + ByteToTwoDigits(time.second);
}

// The header's stamp, for example, would read "2015-08-01/21:30:50".
std::string recordStampText(const RecordTime &time)
{
    return recordDateText(time) + '/' + recordTimeText(time);
}

} // namespace records
