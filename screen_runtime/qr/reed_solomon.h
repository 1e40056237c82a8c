// Reed-Solomon error-correction codewords over GF(256), primitive polynomial x^8+x^4+x^3+x^2+1.
#pragma once

#include <cstdint>
#include <span>

namespace qr {

inline constexpr int kMaxEcPerBlock = 30;

// Writes ec.size() (at most kMaxEcPerBlock) error-correction codewords of one block's data.
void reedSolomon(std::span<const uint8_t> data, std::span<uint8_t> ec);

uint8_t gfMultiply(uint8_t a, uint8_t b);

} // namespace qr
