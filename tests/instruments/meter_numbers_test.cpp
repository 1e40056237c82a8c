/*
 * Checks how numbers sent as text are read, split into digits and exponent, and written back in
 * narrow display forms, and how such text is stored in register words. The number functions return
 * an empty optional for text they cannot take, so the tables list refusals beside results. The
 * register tests write and read the same field of a word image, with marker words to show where
 * the field ends.
 */
#include "comm_server/instruments/meter_numbers.h"
#include "comm_server/instruments/register_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace merlo;

TEST(MeterNumbers, ReadersTakeOnlyWholeFiniteNumbers)
{
    struct Case {
        const char *text;
        std::optional<double> number;
        // Goes by the notation as well as the value: 1.5E9 is whole but refused for its exponent
        // form, and 99999999999 is refused because it does not fit an int. Both still read as a
        // number.
        std::optional<int> integer;
    };
    const Case cases[] = {
        {"1000", 1000.0, 1000},
        {" 42 ", 42.0, 42},
        {"+7", 7.0, 7},
        {"-3", -3.0, -3},
        {"1.5E9", 1.5e9, std::nullopt},
        {"-2.2E-05", -2.2e-5, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"PTOL", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"99999999999", 99999999999.0, std::nullopt},
    };
    for (const Case &c : cases) {
        // Comparing optionals checks refusal and value together: an empty result equals an empty
        // expectation and no number, not even 0.
        EXPECT_EQ(readNumber(c.text), c.number) << c.text;
        EXPECT_EQ(readInteger(c.text), c.integer) << c.text;
    }
}

// The value is 0.digits * 10^exponent: 12.3456 is 0.123456 * 10^2 and 0.05 is 0.5 * 10^-1.
// Rounding can carry into a new place: 999999.7 becomes 1000000 in six digits, so the digits
// shrink to "1" and the exponent rises to 7. Zero has no digits at all, so code using the result
// must not expect a first one.
TEST(MeterNumbers, SplitDecimalRoundsToSixDigitsAndDropsTrailingZeros)
{
    struct Case {
        const char *text;
        const char *digits;
        int exponent;
        bool negative;
    };
    const Case cases[] = {
        {"12.3456", "123456", 2, false},
        {"0.001234", "1234", -2, false},
        {"-0.05", "5", -1, true},
        {"1.5E9", "15", 10, false},
        {"1234567", "123457", 7, false},
        {"999999.7", "1", 7, false},
        {" +2.50 ", "25", 1, false},
        {"0", "", 0, false},
    };
    for (const Case &c : cases) {
        const auto decimal = SplitDecimal(c.text);
        // Has to stop the test, as the lines below dereference the optional.
        ASSERT_TRUE(decimal) << c.text;
        EXPECT_EQ(decimal->digits, c.digits) << c.text;
        EXPECT_EQ(decimal->exponent, c.exponent) << c.text;
        EXPECT_EQ(decimal->negative, c.negative) << c.text;
    }
    EXPECT_FALSE(SplitDecimal("abc"));
}

TEST(MeterNumbers, FixedWidthFormsCutToTheirWidthAndNameTheMagnitude)
{
    using Format = std::optional<std::string> (*)(std::string_view, int);
    struct Case {
        const char *name;
        Format format;
        const char *text;
        // What the width covers depends on the form. The significant form counts sign and point,
        // so -1 in 6 is "-1.000". The small form adds its prefix letter on top, so 7 gives the
        // eight characters of "1.20000u". The large form has no fixed length: with 6, 1.5E9 gives
        // "1.500G" but 1.23456E13 gives "12.345T", one longer.
        int n;
        // Empty when the text is no number or lies outside the form's table. The small form takes
        // 1E-17 but neither 1E-18 nor 15000; the large form takes 0.01 but neither 0.005 nor 1E15.
        std::optional<std::string> expected;
    };
    // Surplus digits are cut and not rounded: 12.3456 tera becomes "12.345T", where rounding would
    // end in 6. Two rows give text that no longer tells the whole value: the significant form
    // turns 0.000001 into the bare digits "100000", and the large form drops the minus sign.
    const Case cases[] = {
        {"significant, two before the point", FormatSignificant, "12.3456", 7, "12.3456"},
        {"significant, small value cut", FormatSignificant, "0.001234", 7, "0.00123"},
        {"significant, sign counts in the width", FormatSignificant, "-1", 6, "-1.000"},
        {"significant, below one", FormatSignificant, "0.5", 6, "0.5000"},
        {"significant, 10^-4 still written out", FormatSignificant, "0.00001234", 7, "0.00001"},
        {"significant, past the table gives the digits", FormatSignificant, "0.000001", 7, "100000"},
        {"significant, limit value", FormatSignificant, "0.0131", 8, "0.013100"},
        {"significant, not a number", FormatSignificant, "x", 6, std::nullopt},
        {"small, micro", FormatSmallPrefix, "0.0000012", 7, "1.20000u"},
        {"small, nominal", FormatSmallPrefix, "1.00000E-06", 7, "1.00000u"},
        {"small, nano in five", FormatSmallPrefix, "1.0E-9", 5, "1.000n"},
        {"small, pico", FormatSmallPrefix, "4.7E-12", 7, "4.70000p"},
        {"small, below a pico-unit", FormatSmallPrefix, "4.7E-15", 7, "0.00470p"},
        {"small, milli", FormatSmallPrefix, "0.0471", 7, "47.1000m"},
        {"small, negative", FormatSmallPrefix, "-2.2E-5", 7, "-22.000u"},
        {"small, whole units without prefix", FormatSmallPrefix, "150", 7, "150.000"},
        {"small, smallest in the table", FormatSmallPrefix, "1E-17", 7, "0.00001p"},
        {"small, below the table", FormatSmallPrefix, "1E-18", 7, std::nullopt},
        {"small, too large for the table", FormatSmallPrefix, "15000", 7, std::nullopt},
        {"large, giga", FormatLargePrefix, "1.5E9", 6, "1.500G"},
        {"large, hundreds as kilo", FormatLargePrefix, "500", 6, "0.500K"},
        {"large, units as kilo", FormatLargePrefix, "5", 6, "0.005K"},
        {"large, mega", FormatLargePrefix, "2.2E6", 6, "2.200M"},
        {"large, tens of kilo", FormatLargePrefix, "47000", 6, "47.00K"},
        {"large, tera cut", FormatLargePrefix, "1.23456E13", 6, "12.345T"},
        {"large, tenths as kilo", FormatLargePrefix, "0.5", 6, "0.0005K"},
        {"large, hundredths as kilo at their size", FormatLargePrefix, "0.05", 8, "0.00005K"},
        {"large, hundredths cut", FormatLargePrefix, "0.0123", 8, "0.000012K"},
        {"large, smallest in the table", FormatLargePrefix, "0.01", 8, "0.00001K"},
        {"large, hundredths in six places keep their first digit", FormatLargePrefix, "0.05", 6, "0.00005K"},
        {"large, hundredths in six places cut after it", FormatLargePrefix, "0.0123", 6, "0.00001K"},
        {"large, tenths in six places", FormatLargePrefix, "0.1234", 6, "0.0001K"},
        {"large, no sign written", FormatLargePrefix, "-1.5E9", 6, "1.500G"},
        {"large, below the table", FormatLargePrefix, "0.005", 6, std::nullopt},
        {"large, above the table", FormatLargePrefix, "1E15", 6, std::nullopt},
        {"large, not a number", FormatLargePrefix, "", 6, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.format(c.text, c.n), c.expected) << c.name;
}

TEST(RegisterText, FieldsHoldTwoCharactersAWordAndStopAtTheFirstZero)
{
    struct Case {
        const char *name;
        const char *text;
        int n;
        // The last entry in each row is the marker behind the field. A field of n characters takes
        // (n + 1) / 2 words, so 5 characters fill three words and the fourth stays 0x7777.
        std::vector<uint16_t> words;   // from 130, one past the field included
        const char *readBack;
    };
    const Case cases[] = {
        {"two characters in a six-character field", "AB", 6, {0x4241, 0, 0, 0x7777}, "AB"},
        {"longer text is cut to the field", "ABCDEFGH", 6, {0x4241, 0x4443, 0x4645, 0x7777}, "ABCDEF"},
        {"odd last character in the low byte", "ABC", 4, {0x4241, 0x0043, 0x7777}, "ABC"},
        {"odd field rounds up to whole words", "ABCDEF", 5, {0x4241, 0x4443, 0x0045, 0x7777}, "ABCDE"},
        {"empty text zeroes the field", "", 4, {0, 0, 0x7777}, ""},
    };
    for (const Case &c : cases) {
        registers::WordImage words;
        // The marker differs from zero, so the words a short text leaves over are seen to be
        // cleared by the call and not merely never written.
        for (int a = 130; a < 140; ++a)
            words.write(kMeterArea, a, 0x7777);
        PutRegisterText(words, c.text, 130, c.n);
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(words.read(kMeterArea, 130 + static_cast<int>(i)), c.words[i]) << c.name << " word " << i;
        EXPECT_EQ(GetRegisterText(words, 130, c.n), c.readBack) << c.name;
    }
}

TEST(RegisterText, ReadingStopsAtZeroBytesAndFieldsPastTheAreaAreLeftAlone)
{
    registers::WordImage words;
    words.write(kMeterArea, 10, 0x4241);
    // The 0x4545 after it lies inside the six-character field but must not be read, since the text
    // has ended.
    words.write(kMeterArea, 11, 0x0043);   // high byte zero ends the text
    words.write(kMeterArea, 12, 0x4545);
    EXPECT_EQ(GetRegisterText(words, 10, 6), "ABC");
    // The low byte is read first, so its zero hides the 0x43 above it.
    words.write(kMeterArea, 11, 0x4300);   // low byte zero ends it before the C
    EXPECT_EQ(GetRegisterText(words, 10, 6), "AB");
    EXPECT_EQ(GetRegisterText(words, 10, 1), "AB") << "one character reads its whole word";

    // Four characters need two words and just one is left. Nothing is stored, not even the part
    // that would fit, and the word keeps the 0 it started with.
    PutRegisterText(words, "WXYZ", registers::kWordsPerArea - 1, 4);
    EXPECT_EQ(words.read(kMeterArea, registers::kWordsPerArea - 1), 0) << "a field that does not fit stores nothing";
    EXPECT_EQ(GetRegisterText(words, registers::kWordsPerArea - 1, 4), "");
    EXPECT_EQ(GetRegisterText(words, -5, 4), "");
}

} // namespace
