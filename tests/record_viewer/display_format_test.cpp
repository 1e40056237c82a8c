// The five display formats of a record's words, and the texts SQLite tables store words in.
#include "record_viewer/record_view/display_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace dabrin {
namespace {

// Each test runs a table of named cases through the free functions of display_format.h and
// compares what they return, so a new case is one more table row. The helper here builds a whole
// record from its first few words. The tests share no state and can run in any order.
RecordWords words(std::initializer_list<uint16_t> first)
{
    // The braces zero every word, which is where the trailing "0" texts in the expected lists come
    // from.
    RecordWords w{};
    // The copy checks no bounds, so a list must not hold more words than a record has.
    std::copy(first.begin(), first.end(), w.begin());
    return w;
}

TEST(DisplayFormat, WordsAndPairsInEveryFormat)
{
    // A pair joins as second word times 65536 plus first. 1 and 0x8000 make 0x80000001, which is
    // -2147483647 when signed; 0x0000 and 0x3FC0 make 0x3FC00000, the bits of the single 1.5.
    const struct {
        const char *name;
        RecordWords words;
        DisplayFormat format;
        QStringList expected;
    } cases[] = {
        {"0xFFFF unsigned", words({0xFFFF, 0x8000}), DisplayFormat::Unsigned16,
         {"65535", "32768", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"0xFFFF signed", words({0xFFFF, 0x8000, 0x7FFF}), DisplayFormat::Signed16,
         {"-1", "-32768", "32767", "0", "0", "0", "0", "0", "0", "0"}},
        {"second word is the high half, signed", words({1, 0x8000, 0xFFFF, 0xFFFF, 0, 1}), DisplayFormat::Signed32,
         {"-2147483647", "-1", "65536", "0", "0"}},
        {"hex has eight upper-case digits", words({1, 0x8000, 0xABCD, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF}),
         DisplayFormat::Hex32, {"80000001", "0000ABCD", "00000000", "00000000", "FFFFFFFF"}},
        {"float from the joined bits", words({0x0000, 0x3FC0, 0x0000, 0xC2C8}), DisplayFormat::Float32,
         {"1.500000", "-100.000000", "0.000000", "0.000000", "0.000000"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatWords(c.words, c.format), c.expected) << c.name;
}

TEST(DisplayFormat, SingleTextHasSevenDigitsAndSixDecimals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Seven significant digits are kept first and zeros then fill up to six decimals: 1234.5678
    // becomes 1234.568 and shows as 1234.568000.
    const struct {
        const char *name;
        float value;
        const char *expected;
    } cases[] = {
        {"seven significant digits, not the single's binary digits", 123.456789f, "123.456800"},
        {"four integer digits leave three decimals", 1234.5678f, "1234.568000"},
        {"the seventh digit rounds the single's exact value", 12.345675f, "12.345680"},
        {"negative values round alike", -1234.5678f, "-1234.568000"},
        {"below 1 the six decimals come first", 0.12345678f, "0.123457"},
        {"a half in the seventh digit rounds up once", 0.1234565f, "0.123457"},
        {"a tenth is no longer than its seven digits", 0.1f, "0.100000"},
        {"seven integer digits stay fixed", 1234567.0f, "1234567.000000"},
        {"eight integer digits go to an exponent", 12345678.0f, "1.234568E+007"},
        {"too small for six decimals", 1e-10f, "0.000000"},
        {"negative tiny is no negative zero", -1e-10f, "0.000000"},
        {"not a number", nan, "0.0"},
        {"infinity", std::numeric_limits<float>::infinity(), "0.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(singleText(c.value), QString::fromLatin1(c.expected)) << c.name;
}

TEST(DisplayFormat, WordTextsFromTheDatabase)
{
    // Signed and unsigned spellings share one range, -32768 to 65535, and negatives wrap, so "-1"
    // and "65535" both give 0xFFFF.
    const struct {
        const char *text;
        std::optional<uint16_t> word;
    } cases[] = {
        {"65535", 0xFFFF}, {"0", 0}, {"-1", 0xFFFF}, {" 12 ", 12}, {"-32768", 0x8000},
        {"65536", std::nullopt}, {"-32769", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt},
        {"0x10", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordFromText(QString::fromLatin1(c.text)), c.word) << c.text;
}

TEST(DisplayFormat, ItemsAndColumnCounts)
{
    EXPECT_EQ(displayFormatNames(), (QStringList{"16bit Unsigned", "16bit Signed", "32bit Signed", "32bit HEX",
                                                 "32bit Float"}));
    // The five formats sit at positions 0 to 4, so 5 is the first one past the end; -1 is what a
    // QComboBox reports when nothing is selected.
    EXPECT_EQ(displayFormatAt(5), std::nullopt);
    EXPECT_EQ(displayFormatAt(-1), std::nullopt);
    // A 16-bit format takes one column for each of the ten words, a 32-bit format one for each
    // pair.
    EXPECT_EQ(valueColumnCount(DisplayFormat::Signed16), 10);
    EXPECT_EQ(valueColumnCount(DisplayFormat::Float32), 5);
}

} // namespace
} // namespace dabrin
