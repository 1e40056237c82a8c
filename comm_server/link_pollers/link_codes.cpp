/*
 * Translates between the link's areas and settings and the numbers the driver uses, and caps
 * station reads by protocol. One table serves lookups both ways, so each code may stand in it only
 * once.
 */
#include "comm_server/link_pollers/link_codes.h"

#include <algorithm>
#include <array>

namespace merlo {

namespace {

struct AreaCode {
    int kind;
    int area;
    uint8_t code;
};

constexpr std::array<AreaCode, 8> kReadCodes{{
    {0, 0, 3}, {0, 2, 4}, {0, 3, 101}, {1, 0, 1}, {1, 1, 2}, {1, 2, 105}, {1, 3, 106}, {1, 4, 107},
}};

constexpr std::array<int, 12> kBaudCodes{3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16};

constexpr int kUncappedProtocol = 0;
constexpr int kSmallBlockProtocol = 19;

} // namespace

std::optional<uint8_t> readCode(int kind, int area)
{
    for (const AreaCode &c : kReadCodes) {
        if (c.kind == kind && c.area == area)
            return c.code;
    }
    return std::nullopt;
}

std::optional<int> replyArea(uint8_t code)
{
    for (const AreaCode &c : kReadCodes) {
        if (c.code == code)
            return c.area;
    }
    return std::nullopt;
}

// An unknown code also gives false, so false alone does not prove a word read.
bool isBitReadCode(uint8_t code)
{
    for (const AreaCode &c : kReadCodes) {
        if (c.code == code)
            return c.kind == 1;
    }
    return false;
}

std::optional<int> baudCode(int baudItem)
{
    if (baudItem < 0 || baudItem >= static_cast<int>(kBaudCodes.size()))
        return std::nullopt;
    // The codes have gaps: item 3 gives 6, item 4 gives 8.
    return kBaudCodes[static_cast<std::size_t>(baudItem)];
}

int stationReadLength(int length, int protocol)
{
    // A length of 40 becomes 26 on protocol 19, stays 40 on protocol 0 and becomes 30 elsewhere.
    if (protocol == kSmallBlockProtocol)
        return std::min(length, 26);
    return protocol == kUncappedProtocol ? length : std::min(length, 30);
}

} // namespace merlo
