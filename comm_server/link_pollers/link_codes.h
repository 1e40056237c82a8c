// The driver's read codes by area within the link, and where each code's reply lands.
#pragma once

#include <cstdint>
#include <optional>

namespace merlo {

// Word areas 0, 2, 3 and bit areas 0..4 of a link can be read; other areas have no code.
std::optional<uint8_t> readCode(int kind, int area);
// The area within the link that a read code's reply belongs to.
std::optional<int> replyArea(uint8_t code);
bool isBitReadCode(uint8_t code);

// The driver's baud code for the item of the link's baud box ("1200" .. "921600").
std::optional<int> baudCode(int baudItem);

// Station reads are capped to what one request carries on the protocol.
int stationReadLength(int length, int protocol);

} // namespace merlo
