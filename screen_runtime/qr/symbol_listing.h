// The plain-text bitmap listing of the symbols of one picture: "P1", the mode line, the size line,
// then every symbol that encodes as rows of " 0" and " 1".
#pragma once

#include "screen_runtime/qr/code_split.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <optional>
#include <string>
#include <vector>

namespace qr {

// The Structured Append header of symbol s (1-based), present only in the connect mode.
std::optional<StructuredAppend> appendFor(const SplitLayout &layout, int s);

// The bytes of symbol s (1-based) of a checked division.
std::span<const uint8_t> pieceOf(std::span<const uint8_t> data, const SplitLayout &layout, int s);

// layout must have passed checkSplit; the listing stops at the first symbol that does not encode.
std::vector<std::string> symbolListing(SymbolEncoder &encoder, std::span<const uint8_t> data,
                                       const SplitLayout &layout, const SymbolSettings &settings, int pxmag);

} // namespace qr
