// The 12 record-buffer entries at the start of Extend.bin, as the sampler and the record tables
// use them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace records {

inline constexpr int kRecordBufferCount = 12;
inline constexpr size_t kRecordBufferEntrySize = 16;
// The ten words of a sample all lie in word area 0 from this start address down.
inline constexpr uint16_t kLastStartAddress = 65091;

struct TRecordBufferEntry {
    bool enabled = false;
    uint16_t startAddress = 0;
    uint8_t triggerMode = 0;     // 0 by period, any other value by trigger bit
    uint16_t triggerBit = 0;     // 0..31 of the trigger word
    uint32_t capacity = 0;       // 0: one file per day without a limit
    uint8_t stopWhenFull = 0;    // not 0: a full file takes no more; 0: the oldest record goes
    uint32_t period = 0;         // sampling ticks of 1 s

    bool byTrigger() const { return triggerMode != 0; }
    bool operator==(const TRecordBufferEntry &) const = default;
};

// Buffer n (1..12) is entry n - 1.
using RecordBufferTable = std::array<TRecordBufferEntry, kRecordBufferCount>;

struct RecordBufferSettings {
    RecordBufferTable table{};
    int wholeEntries = 0;   // entries the bytes held in full; the rest stay off

    bool anyEnabled() const;
};

// Extend.bin is project data: an entry cut short by the end of the bytes, and every one after
// it, stays off.
RecordBufferSettings parseRecordBufferSettings(std::span<const uint8_t> extendBin);

} // namespace records
