// Character classes of the data bytes and the automatic choice of segments.
#pragma once

#include "screen_runtime/qr/qr_tables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qr {

// Whether the automatic mode may take a double-byte pair for a Kanji character. The Kanji mode
// stands for Shift JIS: a scanner turns its characters back into Shift JIS, never into anything
// else, so a text in another double-byte code page must not be read as Kanji.
enum class AutoKanji { ShiftJisPairs, Never };

constexpr bool isKanjiLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEB); }
constexpr bool isKanjiTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// A pair the Kanji mode can carry: its 13 bits reach no further than Shift JIS 0xEBBF, so a lead
// 0xEB with a second byte above 0xBF would overflow into another character.
constexpr bool isKanjiPair(uint8_t lead, uint8_t trail)
{
    return isKanjiLead(lead) && isKanjiTrail(trail) && !(lead == 0xEB && trail > 0xBF);
}

// The 13-bit value of a Kanji pair (the caller has checked it with isKanjiPair).
constexpr uint32_t kanjiValue(uint8_t lead, uint8_t trail)
{
    const uint32_t code = (uint32_t{lead} << 8) | trail;
    const uint32_t shifted = code - (lead <= 0x9F ? 0x8140u : 0xC140u);
    return (shifted >> 8) * 0xC0u + (shifted & 0xFFu);
}

// Value in the 45-character set, or -1 for a byte outside it.
int alphanumericValue(uint8_t b);

constexpr bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Class of the byte at pos; a Kanji lead counts as Kanji only with a fitting byte after it.
CharClass classAt(std::span<const uint8_t> data, size_t pos, AutoKanji kanji);

struct Segment {
    CharClass cls = CharClass::Byte;
    int start = 0;
    int length = 0;       // bytes
};

// Cuts a piece into segments, each time weighing whether a run of another class is cheaper as a
// segment of its own or merged into its neighbour.
class AutoSegmenter {
public:
    AutoSegmenter(std::span<const uint8_t> piece, int version, AutoKanji kanji)
        : piece_(piece), version_(version), kanji_(kanji) {}

    bool done() const { return position_ >= piece_.size(); }
    Segment next();

private:
    CharClass at(size_t pos) const { return classAt(piece_, pos, kanji_); }
    size_t runEnd(size_t pos, CharClass cls) const;
    int bits(CharClass cls, size_t n) const;

    std::span<const uint8_t> piece_;
    int version_;
    AutoKanji kanji_;
    size_t position_ = 0;
};

// The segments that cost the fewest bits at the version, for a piece whose automatic segments do
// not fit: the weighing above looks at one neighbour at a time and can need a larger symbol than
// the text does. Empty for an empty piece.
std::vector<Segment> cheapestSegments(std::span<const uint8_t> piece, int version, AutoKanji kanji);

} // namespace qr
