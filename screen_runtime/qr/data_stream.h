// The data codewords of one symbol: Structured Append header, segments, terminator and padding.
#pragma once

#include "screen_runtime/qr/segmenter.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

namespace qr {

enum class EncodeFailure {
    BadSettings,        // version, level, mode or mask out of range
    PieceTooLong,       // more bytes than any symbol holds
    DoesNotFit,         // more than the chosen version and level hold
    InvalidCharacter,   // a byte the fixed mode cannot encode
};

const char *failureText(EncodeFailure failure);

// Emode values: -1 automatic, otherwise the CharClass of the one segment.
inline constexpr int kAutomaticMode = -1;

struct StructuredAppend {
    int symbol = 1;      // 1-based position of this symbol
    int count = 1;       // symbols in the sequence, 2..16
    uint8_t parity = 0;  // exclusive-or of every data byte of the whole sequence
};

struct StreamSettings {
    int version = 1;
    ErrorLevel level = ErrorLevel::L;
    int emode = kAutomaticMode;
    AutoKanji autoKanji = AutoKanji::ShiftJisPairs;
};

// Fills codewords (exactly the data codewords of the version and level) and gives the class of
// the last segment written, -1 when the piece is empty in the automatic mode.
std::expected<int, EncodeFailure> writeDataStream(std::span<uint8_t> codewords, std::span<const uint8_t> piece,
                                                  const StreamSettings &settings,
                                                  const std::optional<StructuredAppend> &append);

} // namespace qr
