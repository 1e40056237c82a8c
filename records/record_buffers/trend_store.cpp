/*
 * Holds the curve slots and fills one from a record-buffer file. LoadTrendFromBuffer clears the
 * slot's head, notes the record count, then reads the requested window record by record; penValue
 * turns each pen's words into one integer, stored in the pen's series and, at the cursor, in the
 * head as well.
 */
#include "records/record_buffers/trend_store.h"

#include "records/record_buffers/buffer_readers.h"
#include "records/record_file/record_file_reader.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace records {

const TrendSlot *TrendStore::slot(int32_t number) const
{
    return number >= 1 && number <= kTrendSlotCount ? &slots_[static_cast<size_t>(number - 1)] : nullptr;
}

TrendSlot *TrendStore::slot(int32_t number)
{
    return number >= 1 && number <= kTrendSlotCount ? &slots_[static_cast<size_t>(number - 1)] : nullptr;
}

void TrendStore::clear()
{
    for (auto &s : slots_)
        s.fill(0);
}

void TrendStore::resetCounts()
{
    // The curves and the cursor's values stay as the last load left them.
    for (auto &s : slots_)
        s[6] = s[7] = 0;
}

namespace {

// A 32-bit value whose high word would lie past value 10 takes 0 for it.
uint32_t word32(const BufferRecord &record, size_t o)
{
    const uint32_t high = o + 1 < kBufferValues ? record.values[o + 1] : 0;
    // The lower element is the low word: 0x5678 followed by 0x1234 gives 0x12345678.
    return record.values[o] | high << 16;
}

int32_t penValue(const BufferRecord &record, size_t o, const TrendRequest &request)
{
    switch (static_cast<TrendValueType>(request.valueType)) {
    case TrendValueType::Signed16:
        return static_cast<int16_t>(record.values[o]);
    case TrendValueType::Unsigned32:
        // The bits are kept as they are, so a value above INT32_MAX is stored as a negative
        // number.
        return static_cast<int32_t>(word32(record, o));
    case TrendValueType::Float32: {
        const float f = std::bit_cast<float>(word32(record, o));
        // With 2 decimals 1.25 becomes 125; with none it is only rounded.
        return request.decimals < 1 ? roundToInt(f) : ScaleToInt(request.decimals, f);
    }
    }
    // A value type outside the enum draws as 0.
    return 0;
}

void storeCursor(TrendSlot &s, const BufferRecord &record)
{
    s[0] = record.time.year;
    s[1] = record.time.month;
    s[2] = record.time.day;
    s[3] = record.time.hour;
    s[4] = record.time.minute;
    s[5] = record.time.second;
}

} // namespace

void LoadTrendFromBuffer(TrendStore &store, const TrendRequest &request, const std::filesystem::path &path)
{
    // 22 selects slot 1; 0, 21 and negative numbers select none.
    TrendSlot *target = store.slot(request.slot % 21);
    if (target == nullptr)
        return;
    TrendSlot &s = *target;
    // Only the head is cleared: series elements that this load does not reach keep their earlier
    // values.
    std::fill_n(s.begin(), 15, 0);
    auto source = fileSource(path);
    if (!source)
        return;
    const uint64_t records = recordCountForSize((*source)->size(), kBufferRecordSize);
    int64_t first = request.first;
    // With 100 records and a count of 10, first = 91 becomes 90 and reads records 90..99; first =
    // 95 becomes 94, and the series ends after six values.
    if (static_cast<int64_t>(records) < first + request.count)
        --first;   // the window starts one record earlier
    // Set before the count is checked, so a refused count still reports the file's size in
    // records.
    s[6] = static_cast<int32_t>(std::min<uint64_t>(records, INT32_MAX));
    if (request.count < 0 || request.count > kMaxTrendCount)
        return;
    // A window that starts before the first record reads the header in its place.
    uint64_t offset = static_cast<uint64_t>(std::max<int64_t>(first + 1, 0)) * kBufferRecordSize;
    std::array<uint8_t, kBufferRecordSize> bytes{};
    for (int32_t i = 0; i < request.count; ++i, offset += kBufferRecordSize) {
        if ((*source)->read(offset, bytes) != bytes.size())
            return;
        const BufferRecord record = *decodeBufferRecord(bytes);
        for (int k = 0; k < kTrendPens; ++k) {
            const int8_t o = request.penOffsets[static_cast<size_t>(k)];
            if (o < 0 || o >= static_cast<int8_t>(kBufferValues))
                continue;
            const int32_t value = penValue(record, static_cast<size_t>(o), request);
            // At the largest count the last index is 15 + 4 * 197 + 196 = 999, inside the slot.
            s[static_cast<size_t>(15 + k * request.count + i)] = value;
            if (i == request.cursor)
                s[static_cast<size_t>(10 + k)] = value;
        }
        // The cursor counts from the window's start, not the file's; outside the pen loop, its
        // time is stored even when no pen is set.
        if (i == request.cursor)
            storeCursor(s, record);
    }
}

} // namespace records
