// The encoder's own rules: capacities, the automatic segments, the bit stream and the failures.

#include "texts_from_parts.h"
#include "screen_runtime/qr/data_stream.h"
#include "screen_runtime/qr/segmenter.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using qr::AutoKanji;
using qr::CharClass;
using qr::EncodeFailure;
using qr::ErrorLevel;

// Checks the encoder from its capacity numbers up to whole symbols, mostly with tables whose rows
// carry a name that is printed when the row fails. The lower layers are called directly:
// AutoSegmenter for the cutting of a text into runs of one class, writeDataStream for the exact
// codewords. SymbolEncoder::encode is then run for what fits, what fails and which mode it reports
// back. The bit-level expectations use version 1-H, whose nine data codewords are few enough to
// write out. Modes are plain numbers here: 0 numeric, 1 alphanumeric, 2 byte, 3 Kanji, -1
// automatic.
std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct CapacityCase {
    const char *name;
    int version;
    ErrorLevel level;
    CharClass cls;
    int capacity;     // the standard's character capacity table
};

TEST(EncoderRules, characterCapacitiesMatchTheStandardsTable)
{
    // A capacity is what remains after the 4 mode bits and the character count. 1-L has 19 data
    // codewords, 152 bits: 17 bytes need 4 + 8 + 136 = 148, an 18th would make 156. The count
    // field widens at versions 10 and 27, so a byte count takes 8 bits in the 9-L row and 16 in
    // the 10-M row.
    const CapacityCase cases[] = {
        {"1-L numeric", 1, ErrorLevel::L, CharClass::Numeric, 41},
        {"1-L alphanumeric", 1, ErrorLevel::L, CharClass::Alphanumeric, 25},
        {"1-L byte", 1, ErrorLevel::L, CharClass::Byte, 17},
        {"1-L Kanji", 1, ErrorLevel::L, CharClass::Kanji, 10},
        {"1-H numeric", 1, ErrorLevel::H, CharClass::Numeric, 17},
        {"3-L alphanumeric", 3, ErrorLevel::L, CharClass::Alphanumeric, 77},
        {"3-L byte", 3, ErrorLevel::L, CharClass::Byte, 53},
        {"9-L byte, last 8-bit count", 9, ErrorLevel::L, CharClass::Byte, 230},
        {"10-M numeric, first 12-bit count", 10, ErrorLevel::M, CharClass::Numeric, 513},
        {"10-M alphanumeric", 10, ErrorLevel::M, CharClass::Alphanumeric, 311},
        {"10-M byte", 10, ErrorLevel::M, CharClass::Byte, 213},
        {"10-M Kanji", 10, ErrorLevel::M, CharClass::Kanji, 131},
        {"27-L Kanji, first 12-bit count", 27, ErrorLevel::L, CharClass::Kanji, 902},
        {"40-L numeric", 40, ErrorLevel::L, CharClass::Numeric, 7089},
        {"40-L alphanumeric", 40, ErrorLevel::L, CharClass::Alphanumeric, 4296},
        {"40-L byte", 40, ErrorLevel::L, CharClass::Byte, 2953},
        {"40-L Kanji", 40, ErrorLevel::L, CharClass::Kanji, 1817},
        {"40-H byte", 40, ErrorLevel::H, CharClass::Byte, 1273},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qr::characterCapacity(c.version, c.level, c.cls), c.capacity) << c.name;
}

struct SegmentCase {
    const char *name;
    // Sets the width of the count field, and with it the price of opening another segment.
    int version;
    std::vector<uint8_t> data;
    AutoKanji kanji;
    // Lengths are in bytes, so one Kanji character counts as 2.
    std::vector<std::pair<CharClass, int>> segments;   // class and byte length
};

TEST(EncoderRules, automaticSegmentsWeighTheCostOfSplitting)
{
    // A new segment pays for its own mode and count bits, so it must save more than that. In
    // version 1 the 14 digits between two letters cost 20 + 61 + 20 = 101 bits as three segments
    // against 140 as one byte segment, so they are split off. The two digits in "ab12cd" would
    // cost 28 + 21 + 28 = 77 against 60, so they are merged.
    const SegmentCase cases[] = {
        {"digits after letters get their own segment (71 bits against 74)", 1, bytes("ABC12345678"),
         AutoKanji::ShiftJisPairs, {{CharClass::Alphanumeric, 3}, {CharClass::Numeric, 8}}},
        {"three digits between letters stay alphanumeric (61 bits against 41)", 1, bytes("AB123CD"),
         AutoKanji::ShiftJisPairs, {{CharClass::Alphanumeric, 7}}},
        {"one digit before bytes joins the bytes", 1, bytes("1abc"), AutoKanji::ShiftJisPairs,
         {{CharClass::Byte, 4}}},
        {"nine digits before three letters stay numeric", 1, bytes("123456789ABC"), AutoKanji::ShiftJisPairs,
         {{CharClass::Numeric, 9}, {CharClass::Alphanumeric, 3}}},
        {"a short digit run inside bytes is merged", 1, bytes("ab12cd"), AutoKanji::ShiftJisPairs,
         {{CharClass::Byte, 6}}},
        {"a long digit run inside bytes is split off", 1, bytes("a12345678901234b"), AutoKanji::ShiftJisPairs,
         {{CharClass::Byte, 1}, {CharClass::Numeric, 14}, {CharClass::Byte, 1}}},
        {"0x81 0x40 is one Kanji character", 1, {0x81, 0x40}, AutoKanji::ShiftJisPairs, {{CharClass::Kanji, 2}}},
        {"0x81 then a space is two bytes", 1, {0x81, 0x20}, AutoKanji::ShiftJisPairs, {{CharClass::Byte, 2}}},
        {"a lead byte at the end is a byte", 1, {'a', 0x81}, AutoKanji::ShiftJisPairs, {{CharClass::Byte, 2}}},
        {"0xEB 0xBF is the last Kanji character", 1, {0xEB, 0xBF}, AutoKanji::ShiftJisPairs,
         {{CharClass::Kanji, 2}}},
        {"0xEB 0xC0 lies past the Kanji range", 1, {0xEB, 0xC0}, AutoKanji::ShiftJisPairs, {{CharClass::Byte, 2}}},
        {"Kanji runs are never merged into bytes", 1, {'x', 0x81, 0x40, 'y'}, AutoKanji::ShiftJisPairs,
         {{CharClass::Byte, 1}, {CharClass::Kanji, 2}, {CharClass::Byte, 1}}},
        {"with Kanji off a double-byte text is one byte segment", 1, {'x', 0x81, 0x40, 0xE0, 0xA1, 'y'},
         AutoKanji::Never, {{CharClass::Byte, 6}}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<CharClass, int>> got;
        qr::AutoSegmenter segmenter(c.data, c.version, c.kanji);
        // The segments must cover the data without a gap or an overlap: each one starts where the
        // lengths before it add up to.
        int expectedStart = 0;
        while (!segmenter.done()) {
            const auto s = segmenter.next();
            EXPECT_EQ(s.start, expectedStart) << c.name;
            expectedStart += s.length;
            got.emplace_back(s.cls, s.length);
        }
        EXPECT_EQ(got, c.segments) << c.name;
    }
}

std::vector<uint8_t> stream(const std::vector<uint8_t> &piece, int version, ErrorLevel level, int emode,
                            const std::optional<qr::StructuredAppend> &append = std::nullopt)
{
    // Sized to exactly the data codewords of the symbol, because the writer also has to fill the
    // rest with pads. A failed write is only recorded here; the caller still gets the buffer and
    // compares it.
    std::vector<uint8_t> codewords(static_cast<size_t>(qr::dataCodewords(version, level)));
    const auto written = qr::writeDataStream(codewords, piece, {version, level, emode}, append);
    EXPECT_TRUE(written.has_value());
    return codewords;
}

TEST(EncoderRules, kanjiValueZeroThenTerminatorAndAlternatingPads)
{
    // 0x8140 is the first code of the Kanji range, hence the value 0. Mode, count and value take 4
    // + 8 + 13 = 25 bits; the terminator and the fill bring them to 32, four codewords. The other
    // five of the nine are pads, starting with 0xEC.
    const std::vector<uint8_t> expected = {
        0x80, 0x10,   // 1000 mode, count 00000001 ...
        0x00, 0x00,   // ... 13 bits of value 0, 4 terminator bits, 3 bits to the byte boundary
        0xEC, 0x11, 0xEC, 0x11, 0xEC,
    };
    EXPECT_EQ(stream({0x81, 0x40}, 1, ErrorLevel::H, 3), expected);
}

TEST(EncoderRules, structuredAppendHeaderComesFirst)
{
    // Position and total are each written as one less than their value, so symbol 2 of 3 becomes 1
    // and 2. The header takes 4 + 4 + 4 + 8 = 20 bits, and the terminator completes the third
    // byte.
    const std::vector<uint8_t> expected = {
        0x31,         // 0011 indicator, 0001 second symbol
        0x2A,         // 0010 of three symbols, high half of parity 0xA5
        0x50,         // low half of the parity, terminator
        0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11,
    };
    // An empty piece in automatic mode writes no segment, so nothing stands between the header and
    // the terminator.
    EXPECT_EQ(stream({}, 1, ErrorLevel::H, -1, qr::StructuredAppend{2, 3, 0xA5}), expected);
}

TEST(EncoderRules, lastAlphanumericAndNumericGroupsAreShort)
{
    // "A1": 0010, count 000000010, then 45 * 10 + 1 = 451 as 00111000011.
    const std::vector<uint8_t> alnum = stream(bytes("A1"), 1, ErrorLevel::H, 1);
    EXPECT_EQ(alnum[0], 0x20);   // 0010 0000
    EXPECT_EQ(alnum[1], 0x11);   // 00010 001
    EXPECT_EQ(alnum[2], 0xC3);   // 11000011
    // 4 + 9 + 11 = 24 bits end on a byte boundary, so the terminator opens a byte of its own,
    // filled up with zeros.
    EXPECT_EQ(alnum[3], 0x00);   // the terminator
    // "7": 0001, count 0000000001, then 0111 in 4 bits.
    const std::vector<uint8_t> digit = stream(bytes("7"), 1, ErrorLevel::H, 0);
    EXPECT_EQ(digit[0], 0x10);   // 0001 0000
    EXPECT_EQ(digit[1], 0x05);   // 0000 0101 (count 1 ends ...01, then 01 of 0111)
    // A single digit left over takes 4 bits instead of the 10 of a full group of three, which
    // makes 4 + 10 + 4 = 18 bits before the terminator.
    EXPECT_EQ(digit[2], 0xC0);   // 11 and the terminator
}

struct FitCase {
    const char *name;
    int version;
    int emode;
    std::vector<uint8_t> data;
    // Adds a Structured Append header, which takes 20 bits away from the piece.
    bool connect;
    // Empty when the piece must be encoded.
    std::optional<EncodeFailure> failure;
};

std::vector<uint8_t> filled(size_t length, uint8_t value) { return std::vector<uint8_t>(length, value); }

TEST(EncoderRules, piecesThatDoNotFitOrCannotBeEncodedFail)
{
    // The limits are exact. 3-L holds 440 bits: 77 letters need 13 + 38 * 11 + 6 = 437 and 78 need
    // 442; 53 bytes need 12 + 424 = 436 and 54 need 444. With the append header 51 bytes come to
    // 20 + 12 + 408 = 440, which leaves no bit for a terminator and must still be accepted.
    const FitCase cases[] = {
        {"77 upper-case letters fit 3-L", 3, -1, filled(77, 'Q'), false, std::nullopt},
        {"78 upper-case letters do not", 3, -1, filled(78, 'Q'), false, EncodeFailure::DoesNotFit},
        {"53 lower-case bytes fit 3-L", 3, -1, filled(53, 'q'), false, std::nullopt},
        {"54 lower-case bytes do not", 3, -1, filled(54, 'q'), false, EncodeFailure::DoesNotFit},
        {"53 bytes fit 3-L in fixed byte mode", 3, 2, filled(53, 'q'), false, std::nullopt},
        {"the append header leaves room for 51", 3, -1, filled(51, 'q'), true, std::nullopt},
        {"but not for 52", 3, -1, filled(52, 'q'), true, EncodeFailure::DoesNotFit},
        {"a letter in numeric mode", 3, 0, bytes("123A"), false, EncodeFailure::InvalidCharacter},
        {"lower case in alphanumeric mode", 3, 1, bytes("ABc"), false, EncodeFailure::InvalidCharacter},
        {"an odd byte left in Kanji mode", 3, 3, {0x81, 0x40, 0x81}, false, EncodeFailure::InvalidCharacter},
        {"a second byte outside Kanji's range", 3, 3, {0x81, 0x20}, false, EncodeFailure::InvalidCharacter},
        {"a pair past 0xEBBF in Kanji mode", 3, 3, {0xEB, 0xC0}, false, EncodeFailure::InvalidCharacter},
        {"a lead byte outside Kanji's range", 3, 3, {0xA1, 0x40}, false, EncodeFailure::InvalidCharacter},
        {"a piece longer than 7089 bytes", 40, 0, filled(7090, '1'), false, EncodeFailure::PieceTooLong},
        {"7089 digits fill 40-L", 40, 0, filled(7089, '1'), false, std::nullopt},
        {"version 41 is refused", 41, -1, bytes("A"), false, EncodeFailure::BadSettings},
    };
    // One encoder serves the whole table, so a piece that failed must not disturb the next one.
    qr::SymbolEncoder encoder;
    for (const auto &c : cases) {
        const auto append = c.connect ? std::optional(qr::StructuredAppend{1, 2, 0}) : std::nullopt;
        const auto result = encoder.encode(c.data, {c.version, ErrorLevel::L, c.emode, -1}, append);
        // A success is turned into nullopt before the comparison, since error() may only be read
        // from a failed result. An unexpected success then shows up as a mismatch.
        if (c.failure)
            EXPECT_EQ(result.has_value() ? std::nullopt : std::optional(result.error()), c.failure) << c.name;
        else
            EXPECT_TRUE(result.has_value()) << c.name;
    }
}

// The segmenter weighs one neighbour at a time; where its choice costs more than the whole piece
// as one byte segment, the symbol must still be no larger than byte mode needs.
TEST(EncoderRules, automaticModeNeverNeedsALargerSymbolThanOneByteSegment)
{
    qr::SymbolEncoder encoder;
    const auto url = bytes("https://orvex.example.com/LOT=2024XB2C3exampleID=99sn=1");
    ASSERT_EQ(url.size(), 55u);
    // The premise of the test: 4 + 8 + 55 * 8 = 452 bits against the 480 of 6-H. Without it a
    // failure of the automatic mode below would prove nothing.
    ASSERT_TRUE(encoder.encode(url, {6, ErrorLevel::H, 2, qr::kAutomaticMask})) << "byte mode fits version 6-H";
    const auto automatic = encoder.encode(url, {6, ErrorLevel::H, qr::kAutomaticMode, qr::kAutomaticMask});
    ASSERT_TRUE(automatic) << "the automatic mode fits the same version";
    EXPECT_EQ(automatic->emodeR, 2) << "written as the one byte segment";

    // Pieces of URL-like parts, at every level of the small versions: wherever one byte segment
    // fits, the automatic mode fits too.
    const char *parts[] = {"https://", "www.", "example", ".com/", "ID", "123", "4567", "A1", "B2C3", "/", "?", "&", "sn=",
                           "LOT", "X", "99", "=", "a", "Q7", "HTTP://", "EXAMPLE.COM/", "PRODUCT", "-", "2024"};
    // A fixed start value, so that a failing text comes up again in the next run.
    uint32_t seed = 12345;
    for (int t = 0; t < 400; ++t) {
        const std::string text = qrtest::textFromParts(parts, 10 + static_cast<size_t>(t) % 120, seed);
        const auto piece = bytes(text);
        for (int version = 1; version <= 10; ++version)
            for (const ErrorLevel level : {ErrorLevel::L, ErrorLevel::M, ErrorLevel::Q, ErrorLevel::H}) {
                // Byte mode sets the bar: where it does not fit, the automatic mode owes nothing.
                // The mask is fixed at 0 in both calls because it has no influence on the fit, and
                // choosing one would score all eight each time.
                if (!encoder.encode(piece, {version, level, 2, 0}))
                    continue;
                ASSERT_TRUE(encoder.encode(piece, {version, level, qr::kAutomaticMode, 0}))
                    << text << " at version " << version << " level " << static_cast<int>(level);
            }
    }
}

TEST(EncoderRules, emodeRIsTheClassOfTheLastSegment)
{
    qr::SymbolEncoder encoder;
    // The 14 digits at the end earn a numeric segment, 36 + 61 = 97 bits against 148 as bytes, so
    // the last class is numeric although the text starts with bytes.
    EXPECT_EQ(encoder.encode(bytes("abc12345678901234"), {2, ErrorLevel::L, -1, 2})->emodeR, 0);
    EXPECT_EQ(encoder.encode(bytes("1234567890123ABC"), {2, ErrorLevel::L, -1, 2})->emodeR, 1);
    // With no segment written there is no class to report, and -1 stays.
    EXPECT_EQ(encoder.encode({}, {2, ErrorLevel::L, -1, 2})->emodeR, -1);
    // A fixed mode is reported as it was set, even for digits that the automatic mode would write
    // as numeric.
    EXPECT_EQ(encoder.encode(bytes("123"), {2, ErrorLevel::L, 2, 2})->emodeR, 2);
}

} // namespace
