/*
 * Checks the two conversions between a whole number and its text with a decimal point:
 * FormatDecimal puts the point in for display and ParseDecimal takes it out of a typed entry. Each
 * has a table of named cases run by one loop, and the name is printed when a case fails. What
 * cannot be converted is treated differently: formatting hands the text back unchanged, parsing
 * gives no value.
 */
#include "screen_runtime/numeric_keypad/decimal_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using numeric_keypad::FormatDecimal;
using numeric_keypad::ParseDecimal;

// The text is the whole number and decimals says how many of its last digits go behind the point.
struct FormatCase {
    const char *name;
    const char *text;
    int decimals;
    const char *expected;
};

TEST(FormatDecimal, Cases)
{
    // Between -1 and 0 the whole part is 0 and cannot carry the sign, so -5 with one decimal must
    // still show -0.5. Nine decimals are the most that are applied: with ten, or with a negative
    // count, the text stays as it was.
    const FormatCase cases[] = {
        {"two decimals", "1234", 2, "12.34"},
        {"fraction padded with zeros", "5", 2, "0.05"},
        {"negative with a whole part", "-15", 1, "-1.5"},
        {"negative below one keeps its sign", "-5", 1, "-0.5"},
        {"negative with padded fraction", "-7", 3, "-0.007"},
        {"zero decimals", "7", 0, "7"},
        {"zero decimals normalises the integer", "007", 0, "7"},
        {"negative with zero decimals", "-32768", 0, "-32768"},
        {"zero with decimals", "0", 2, "0.00"},
        {"nine decimals", "1234567890", 9, "1.234567890"},
        {"largest unsigned 32-bit value", "4294967295", 3, "4294967.295"},
        {"smallest signed 32-bit value", "-2147483648", 4, "-214748.3648"},
        {"exact multiple", "-300", 2, "-3.00"},
        {"ten decimals leave the text", "12", 10, "12"},
        {"negative decimals leave the text", "12", -1, "12"},
        {"no integer is left alone", "12a", 2, "12a"},
        {"empty text is left alone", "", 1, ""},
        {"stars of a hidden value are left alone", "***", 1, "***"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(FormatDecimal(c.text, c.decimals), c.expected) << c.name;
}

// The result is optional because 0 is a real entry: 000.00 gives 0, while an empty text gives no
// value.
struct ParseCase {
    const char *name;
    const char *text;
    int decimals;
    std::optional<int64_t> expected;
};

TEST(ParseDecimal, Cases)
{
    // Digits past the decimals are cut, so 0.999 with one decimal is 9 and not 10. Eleven nines
    // times 10^7 stay just below 10^18 and fit in 64 bits, but times 10^9 they near 10^20 and give
    // no value. Leading zeros do not count towards that limit.
    const ParseCase cases[] = {
        {"short fraction padded", "12.3", 2, 1230},
        {"long fraction cut, not rounded", "12.345", 2, 1234},
        {"long fraction 9 not rounded up", "0.999", 1, 9},
        {"no point gets the zeros", "12", 2, 1200},
        {"trailing point", "12.", 2, 1200},
        {"zero decimals drop the fraction", "12.9", 0, 12},
        {"leading zeros", "0.05", 2, 5},
        {"all zeros", "000.00", 2, 0},
        {"beyond 32 bits stays exact", "99999999999", 2, 9999999999900},
        {"eleven digits with seven decimals fit", "99999999999", 7, 999999999990000000},
        {"eleven digits with nine decimals overflow", "99999999999", 9, std::nullopt},
        {"many leading zeros do not overflow", "0000000000000000000001", 0, 1},
        {"empty entry", "", 2, std::nullopt},
        {"lone point", ".", 2, std::nullopt},
        {"sign is the caller's", "-1", 1, std::nullopt},
        {"two points", "1.2.3", 2, std::nullopt},
        {"letters", "1e3", 0, std::nullopt},
        {"decimals beyond 64 bits", "1", 30, std::nullopt},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(ParseDecimal(c.text, c.decimals), c.expected) << c.name;
}

} // namespace
