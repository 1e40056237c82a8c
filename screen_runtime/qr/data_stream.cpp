/*
 * Produces the data codewords of one symbol through a single BitWriter, so the order of the writes
 * is the order in the symbol. An optional Structured Append header comes first, then the piece as
 * automatically cut segments or as one segment of a fixed class, and finally the terminator and
 * padding. Each segment is checked against the free bits before it is written, because the writer
 * silently drops what does not fit. A failure passes straight up and leaves the codewords partly
 * filled.
 */
#include "screen_runtime/qr/data_stream.h"

#include "screen_runtime/qr/bit_writer.h"
#include "screen_runtime/qr/segment_cost.h"

#include <vector>

namespace qr {

namespace {

// Indexed by the CharClass value, so the order must match that enum.
constexpr uint32_t kModeIndicator[4] = {0b0001, 0b0010, 0b0100, 0b1000};
constexpr uint32_t kStructuredAppendIndicator = 0b0011;

bool encodable(CharClass cls, std::span<const uint8_t> bytes)
{
    switch (cls) {
    case CharClass::Numeric:
        for (uint8_t b : bytes)
            if (!isDigit(b))
                return false;
        return true;
    case CharClass::Alphanumeric:
        for (uint8_t b : bytes)
            if (alphanumericValue(b) < 0)
                return false;
        return true;
    case CharClass::Byte:
        return true;
    case CharClass::Kanji:
        // Kanji takes two bytes per character, so an odd length cannot be encoded, and this test
        // also keeps bytes[i + 1] in range below.
        if (bytes.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < bytes.size(); i += 2)
            if (!isKanjiPair(bytes[i], bytes[i + 1]))
                return false;
        return true;
    }
    return false;
}

void writeNumeric(BitWriter &out, std::span<const uint8_t> bytes)
{
    // Three digits share 10 bits, and a rest of two or one takes 7 or 4: "12345" becomes 123 in 10
    // bits and 45 in 7. The bytes must already be known to be digits.
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
        out.put(static_cast<uint32_t>((bytes[i] - '0') * 100 + (bytes[i + 1] - '0') * 10 + (bytes[i + 2] - '0')), 10);
    if (bytes.size() - i == 2)
        out.put(static_cast<uint32_t>((bytes[i] - '0') * 10 + (bytes[i + 1] - '0')), 7);
    else if (bytes.size() - i == 1)
        out.put(static_cast<uint32_t>(bytes[i] - '0'), 4);
}

void writeAlphanumeric(BitWriter &out, std::span<const uint8_t> bytes)
{
    // A pair forms one base-45 number: "AB" is 45 * 10 + 11 = 461 in 11 bits. A character left
    // over takes 6 bits.
    size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2)
        out.put(static_cast<uint32_t>(45 * alphanumericValue(bytes[i]) + alphanumericValue(bytes[i + 1])), 11);
    if (i < bytes.size())
        out.put(static_cast<uint32_t>(alphanumericValue(bytes[i])), 6);
}

void writeBytes(BitWriter &out, std::span<const uint8_t> bytes)
{
    for (uint8_t b : bytes)
        out.put(b, 8);
}

void writeKanji(BitWriter &out, std::span<const uint8_t> bytes)
{
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.put(kanjiValue(bytes[i], bytes[i + 1]), 13);
}

// The checks of one segment, then its header and data.
std::expected<void, EncodeFailure> writeSegment(BitWriter &out, CharClass cls, std::span<const uint8_t> bytes,
                                                int version)
{
    const int length = static_cast<int>(bytes.size());
    // Both refusals come before the first put, so a segment is written whole or not at all.
    if (out.freeBits() < segmentBits(cls, length, version))
        return std::unexpected(EncodeFailure::DoesNotFit);
    const int countBits = countIndicatorBits(version, cls);
    const int characters = cls == CharClass::Kanji ? length / 2 : length;
    // The count field could not hold a larger number, and put would keep only its low bits: with 8
    // count bits, 255 characters pass and 256 are refused.
    if (characters >= (1 << countBits))
        return std::unexpected(EncodeFailure::DoesNotFit);
    out.put(kModeIndicator[static_cast<int>(cls)], kModeIndicatorBits);
    out.put(static_cast<uint32_t>(characters), countBits);
    switch (cls) {
    case CharClass::Numeric: writeNumeric(out, bytes); break;
    case CharClass::Alphanumeric: writeAlphanumeric(out, bytes); break;
    case CharClass::Byte: writeBytes(out, bytes); break;
    case CharClass::Kanji: writeKanji(out, bytes); break;
    }
    return {};
}

std::expected<int, EncodeFailure> writeAutomatic(BitWriter &out, std::span<const uint8_t> piece,
                                                 const StreamSettings &settings)
{
    // An empty piece writes no segment at all. Returning here also keeps chosen.back() at the end
    // from being called on an empty list.
    if (piece.empty())
        return kAutomaticMode;
    const auto bitsOf = [&](const std::vector<Segment> &cut) {
        int bits = 0;
        for (const Segment &segment : cut)
            bits += segmentBits(segment.cls, segment.length, settings.version);
        return bits;
    };
    std::vector<Segment> chosen;
    AutoSegmenter segments(piece, settings.version, settings.autoKanji);
    while (!segments.done())
        chosen.push_back(segments.next());
    int chosenBits = bitsOf(chosen);
    // The segmenter weighs one neighbour at a time and can end up dearer than the whole piece
    // as one byte segment, which every piece can be; then that one segment is written, so the
    // automatic mode never needs a larger symbol than byte mode would.
    if (const int byteBits = segmentBits(CharClass::Byte, static_cast<int>(piece.size()), settings.version);
        chosenBits > byteBits) {
        chosen.assign(1, Segment{CharClass::Byte, 0, static_cast<int>(piece.size())});
        chosenBits = byteBits;
    }
    // Segments that do not fit are weighed again over the whole piece: a text the symbol can
    // hold is never refused for the way it was cut. Segments that fit are kept as they were cut.
    if (chosenBits > out.freeBits()) {
        auto cheapest = cheapestSegments(piece, settings.version, settings.autoKanji);
        // The new cut replaces the old one only when it is strictly cheaper. If it is still too
        // large, writeSegment refuses the first segment that does not fit.
        if (bitsOf(cheapest) < chosenBits)
            chosen = std::move(cheapest);
    }
    // The segments must be written in piece order, as a reader joins them in the order they
    // appear.
    for (const Segment &segment : chosen) {
        const auto bytes = piece.subspan(static_cast<size_t>(segment.start), static_cast<size_t>(segment.length));
        if (auto written = writeSegment(out, segment.cls, bytes, settings.version); !written)
            return std::unexpected(written.error());
    }
    return static_cast<int>(chosen.back().cls);
}

std::expected<int, EncodeFailure> writeFixed(BitWriter &out, std::span<const uint8_t> piece,
                                             const StreamSettings &settings)
{
    const auto cls = static_cast<CharClass>(settings.emode);
    // A value outside the four classes fails here as well, before writeSegment uses it as an index
    // into kModeIndicator. An empty piece passes and is written as a header with count 0.
    if (!encodable(cls, piece))
        return std::unexpected(EncodeFailure::InvalidCharacter);
    if (auto written = writeSegment(out, cls, piece, settings.version); !written)
        return std::unexpected(written.error());
    return settings.emode;
}

void writeTerminatorAndPad(BitWriter &out)
{
    // The terminator is four zero bits, or fewer when the symbol is nearly full. With 41 of 152
    // bits written it brings the total to 45, the next put adds 3 zeros to reach 48, and 13 pad
    // bytes fill the rest.
    out.put(0, out.freeBits() < 4 ? out.freeBits() : 4);
    // The outer remainder makes this 0 instead of 8 when the bits already end on a byte.
    out.put(0, (8 - out.bitsWritten() % 8) % 8);
    // The pad bytes alternate and start with 0xEC in every symbol, whatever the data before them.
    for (bool first = true; out.freeBits() >= 8; first = !first)
        out.put(first ? 0xEC : 0x11, 8);
}

} // namespace

const char *failureText(EncodeFailure failure)
{
    switch (failure) {
    case EncodeFailure::BadSettings: return "symbol settings out of range";
    case EncodeFailure::PieceTooLong: return "piece longer than any symbol holds";
    case EncodeFailure::DoesNotFit: return "data does not fit the symbol";
    case EncodeFailure::InvalidCharacter: return "character the mode cannot encode";
    }
    return "";
}

std::expected<int, EncodeFailure> writeDataStream(std::span<uint8_t> codewords, std::span<const uint8_t> piece,
                                                  const StreamSettings &settings,
                                                  const std::optional<StructuredAppend> &append)
{
    BitWriter out(codewords);
    if (append) {
        constexpr int kHeaderBits = 20;
        // The header reduces the room for data by 20 bits, so it must be written before any
        // segment measures the free bits.
        if (out.freeBits() < kHeaderBits)
            return std::unexpected(EncodeFailure::DoesNotFit);
        out.put(kStructuredAppendIndicator, 4);
        // Position and count are stored less one so that 16 fits in four bits: symbol 3 of 5 is
        // written as 2 and 4.
        out.put(static_cast<uint32_t>(append->symbol - 1), 4);
        out.put(static_cast<uint32_t>(append->count - 1), 4);
        out.put(append->parity, 8);
    }
    auto last = settings.emode == kAutomaticMode ? writeAutomatic(out, piece, settings)
                                                 : writeFixed(out, piece, settings);
    // Padding only follows a complete stream; on failure the error is returned and the buffer must
    // not be used as a symbol.
    if (last)
        writeTerminatorAndPad(out);
    return last;
}

} // namespace qr
