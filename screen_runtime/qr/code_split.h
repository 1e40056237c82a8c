// Dividing the prepared data over the symbols of one picture, and checking the division.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace qr {

// How the symbols of one picture relate: one symbol, a Structured Append sequence (up to 16),
// or up to 1024 independent symbols.
enum class TQRMode : int { qrSingle = 0, qrConnect = 1, qrPlus = 2 };

inline constexpr int kMaxSymbols = 1024;
inline constexpr int kMaxConnectSymbols = 16;

struct SplitLayout {
    int len = 0;
    int count = 1;
    int mode = static_cast<int>(TQRMode::qrSingle);   // a TQRMode value; kept as int for the check
    int column = 16;
    std::vector<int> offsets{0, 0};                    // O[0] .. O[count]: symbol s holds O[s-1]..O[s]
    uint8_t parity = 0;                                // Structured Append parity

    TQRMode qrMode() const { return static_cast<TQRMode>(mode); }
};

// Sets len, count, mode and offsets for data; count and mode are read as the wish.
// A boundary never cuts a double-byte character of the project code page in two.
void splitCode(std::span<const uint8_t> data, SplitLayout &layout);

struct SplitError {
    std::string what;     // "Len", "Count", "Mode", "Column" or "Offset[k]"
    int value = 0;

    std::string text() const { return "Illegal " + what + " : " + std::to_string(value); }
};

// Validates a division and, for a Structured Append sequence, computes the parity.
std::expected<void, SplitError> checkSplit(std::span<const uint8_t> data, SplitLayout &layout);

} // namespace qr
