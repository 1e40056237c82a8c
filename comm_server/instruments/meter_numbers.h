// The instruments' numbers as texts: reading them, taking them apart into decimal digits, and the
// fixed-width forms with unit prefixes that the screens show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace merlo {

// A number read from text: optional blanks, an optional sign, a decimal or exponent form. Nothing
// for anything else, infinities and out-of-range values included.
std::optional<double> readNumber(std::string_view text);
// A whole number in the 32-bit range, with optional blanks and sign.
std::optional<int> readInteger(std::string_view text);

// value = 0.d1d2d3... x 10^exponent, at most 6 digits, rounded, trailing zeros dropped. Zero has
// no digits and exponent 0, like a text that is not a number.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

Decimal splitDecimal(double value);
// SplitDecimal: nothing when the text is not a number.
std::optional<Decimal> SplitDecimal(std::string_view text);

// Each formatter gives nothing for a text that is not a number, or whose magnitude its prefix
// table cannot name.
std::optional<std::string> FormatSignificant(std::string_view text, int n);
std::optional<std::string> FormatSmallPrefix(std::string_view text, int n);
std::optional<std::string> FormatLargePrefix(std::string_view text, int n);
std::string formatSignificant(double value, int n);
std::optional<std::string> formatSmallPrefix(double value, int n);
std::optional<std::string> formatLargePrefix(double value, int n);

} // namespace merlo
