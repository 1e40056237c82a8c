// The station read list of link 1, as the extension settings bring it.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <expected>
#include <span>

namespace merlo {

struct StationEntry {
    uint8_t station = 0;
    uint8_t length = 0;         // words
    uint16_t source = 0;        // address in the station
    uint16_t destination = 0;   // address in word area 0
    bool operator==(const StationEntry &) const = default;
};

struct StationList {
    static constexpr int kEntries = 50;
    int count = 0;   // entries 1..count are in use
    std::array<StationEntry, kEntries> entries{};   // entry n at index n - 1
    bool operator==(const StationList &) const = default;
};

// The extension settings frame carries Extend.bin bytes 192..507.
inline constexpr int kExtendSettingsBytes = 316;

// A count past 50, or an entry in use whose destination block runs past word area 0, does not fit.
std::expected<StationList, QString> stationListFrom(std::span<const uint8_t, kExtendSettingsBytes> bytes);

} // namespace merlo
