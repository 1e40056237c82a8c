// TrendStore: the 20 curve slots that the history trends draw, filled from record-buffer files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace records {

inline constexpr int kTrendSlotCount = 20;
inline constexpr size_t kTrendSlotSize = 1001;
inline constexpr int kTrendPens = 5;
// Five series of this many values fill a slot after its 15 head elements.
inline constexpr int32_t kMaxTrendCount = 197;

// Elements 0..5 the cursor record's date and time, 6 the file's record count, 10..14 the pens at
// the cursor, from 15 on five series of Count values: pen k at 15 + k * Count + i.
using TrendSlot = std::array<int32_t, kTrendSlotSize>;

enum class TrendValueType : uint8_t { Signed16 = 0, Unsigned32 = 1, Float32 = 2 };

struct TrendRequest {
    int32_t slot = 0;        // 1..20; taken mod 21, so a multiple of 21 names no slot
    uint8_t cursor = 0;
    uint8_t valueType = 0;   // a TrendValueType
    int32_t decimals = 0;
    int32_t count = 0;       // at most kMaxTrendCount
    int32_t first = 0;
    std::array<int8_t, kTrendPens> penOffsets{};   // value 0..9 a pen begins at; negative: no pen
};

class TrendStore {
public:
    // Slot 1..20; nullptr for any other number.
    const TrendSlot *slot(int32_t number) const;
    TrendSlot *slot(int32_t number);
    void clear();
    // A new screen: elements 6 and 7 of every slot to 0.
    void resetCounts();

private:
    std::array<TrendSlot, kTrendSlotCount> slots_{};
};

// Fills the request's slot from the record-buffer file at path. A missing file leaves the head
// zeroed; a read past the end of the file ends the series, whose filled elements stay. A count
// that would not fit five series into the slot loads no series.
void LoadTrendFromBuffer(TrendStore &store, const TrendRequest &request, const std::filesystem::path &path);

} // namespace records
