// Small helpers the kind readers share for option bytes.
#pragma once

#include <cstdint>

namespace screen_model {

constexpr uint8_t Bit(uint32_t value, int n) { return static_cast<uint8_t>((value >> n) & 1u); }
constexpr uint8_t Byte(uint32_t value) { return static_cast<uint8_t>(value); }
constexpr uint16_t Word(uint32_t value) { return static_cast<uint16_t>(value); }
constexpr int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

} // namespace screen_model
