// Encodes one piece of data into the module matrix of one QR Code symbol (Model 2).
#pragma once

#include "screen_runtime/qr/data_stream.h"
#include "screen_runtime/qr/module_matrix.h"

#include <array>
#include <expected>
#include <optional>
#include <span>

namespace qr {

inline constexpr int kAutomaticMask = -1;

struct SymbolSettings {
    int version = 1;                    // 1..40; the encoder never picks a larger one
    ErrorLevel level = ErrorLevel::L;
    int emode = kAutomaticMode;         // -1 automatic, 0 numeric, 1 alphanumeric, 2 byte, 3 Kanji
    int masktype = kAutomaticMask;      // -1 automatic, 0..7 fixed
    AutoKanji autoKanji = AutoKanji::ShiftJisPairs;
};

struct EncodedSymbol {
    int emodeR = kAutomaticMode;        // class of the last segment, or the fixed mode
    int masktypeR = 0;                  // the mask applied
};

// The codeword buffers and the module matrix are members sized for version 40, so a symbol does
// not allocate them; cutting a text into segments still allocates its small lists (and, for a
// text weighed again over the whole piece, one cost table per byte). An encoder is large (about
// 40 KiB) and is meant to be kept, not made per symbol.
class SymbolEncoder {
public:
    std::expected<EncodedSymbol, EncodeFailure> encode(std::span<const uint8_t> piece, const SymbolSettings &settings,
                                                       const std::optional<StructuredAppend> &append = std::nullopt);

    // The last symbol encoded successfully; undefined content after a failure.
    const ModuleMatrix &matrix() const { return matrix_; }

private:
    std::span<const uint8_t> addErrorCorrection(int version, ErrorLevel level);
    int chooseMask();

    std::array<uint8_t, kMaxDataCodewords> data_{};
    std::array<uint8_t, kMaxEcCodewords> ec_{};
    std::array<uint8_t, kMaxCodewords> final_{};
    ModuleMatrix matrix_;
};

} // namespace qr
