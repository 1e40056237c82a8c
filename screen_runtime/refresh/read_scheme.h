// The read scheme of a screen: the register ranges it shows, which the link server polls.
#pragma once

#include "shell/link_frames/frames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screen_refresh {

struct ReadSchemeEntry {
    uint8_t IsBit = 0;        // 0 word block, 1 bit block
    uint8_t Area = 0;         // 0..7 within the link
    int16_t Address = 0;      // first word address or bit index
    int16_t Count = 0;
    bool operator==(const ReadSchemeEntry &) const = default;
};

// The frame is built in a send buffer of 10004 bytes: 10 bytes of head and check, 8 per entry.
inline constexpr size_t kMaxSchemeEntries = (10004 - 10) / 8;

class ReadScheme {
public:
    // Appends one entry: areas 0..7 to the first list, 8..15 to the second as area and 7.
    // Ranges that lie outside the register images, or that the frame's 16-bit fields cannot
    // carry, are left out: the project's addresses are not trusted.
    void ReadTabScheme(int isBit, int area, int64_t address, int64_t count);
    void clear();

    const std::vector<ReadSchemeEntry> &ReadSchemeList1() const { return list1_; }
    const std::vector<ReadSchemeEntry> &ReadSchemeList2() const { return list2_; }
    // Entries that did not fit the send buffer since the last clear.
    size_t dropped() const { return dropped_; }

    link_frames::MsgReadScheme frame() const;

private:
    std::vector<ReadSchemeEntry> list1_;
    std::vector<ReadSchemeEntry> list2_;
    size_t dropped_ = 0;
};

// What the screen reports after its scheme: the screen number written into the report register.
struct ScreenReport {
    bool enabled = false;          // header byte 31
    uint16_t reg = 0;              // header bytes 34..35, a word of area 0
};

// The frames SenderReadScheme sends, in order: the scheme, then the report write when enabled
// and its register lies inside word area 0.
std::vector<std::vector<uint8_t>> SchemeFrames(const ReadScheme &scheme, const ScreenReport &report, int currentScreen);

} // namespace screen_refresh
