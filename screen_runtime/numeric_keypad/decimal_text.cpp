/*
 * Converts between integers written as text and decimal text with a fixed number of fraction
 * digits, using integer arithmetic throughout so that no rounding creeps in. Formatting splits by
 * a power of ten; parsing pads or cuts the fraction and reads all the digits as one integer.
 */
#include "screen_runtime/numeric_keypad/decimal_text.h"

#include "shell/helpers/helpers.h"

#include <charconv>
#include <limits>

namespace numeric_keypad {

namespace {

// The whole text must be consumed: "12a", a leading blank and an overflowing number give no value.
std::optional<int64_t> wholeNumber(std::string_view text)
{
    int64_t value = 0;
    const char *end = text.data() + text.size();
    // from_chars takes no "+", which the integer texts of this system never carry.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

// FormatDecimal passes 1 to 9, so the result stays at or below 1,000,000,000.
int64_t powerOfTen(int exponent)
{
    int64_t p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

bool allDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::string FormatDecimal(std::string_view text, int decimals)
{
    if (decimals == 0) {
        const auto n = wholeNumber(text);
        // Even without decimals a number is rewritten, "007" becoming "7".
        return n ? std::to_string(*n) : std::string(text);
    }
    if (decimals < 1 || decimals > 9)
        return std::string(text);
    const auto n = wholeNumber(text);
    if (!n)
        return std::string(text);
    const int64_t scale = powerOfTen(decimals);
    // The remainder keeps the sign of n; its digits are padded without it.
    std::string result = std::to_string(*n / scale) + "."
                         + shell::PadZeros(std::to_string(*n % scale), static_cast<uint8_t>(decimals));
    // Division drops the sign when the whole part is 0: -5 / 10 is "0", while -15 / 10 is "-1" and
    // already has it.
    if (*n < 0 && result.front() != '-')
        result.insert(0, 1, '-');
    return result;
}

std::optional<int64_t> ParseDecimal(std::string_view digits, int decimals)
{
    if (decimals < 0)
        return std::nullopt;
    std::string whole(digits);
    std::string fraction;
    if (const size_t point = digits.find('.'); point != std::string_view::npos) {
        whole = std::string(digits.substr(0, point));
        fraction = std::string(digits.substr(point + 1));
    }
    // A second point lands in the fraction and is refused here; ".5" and "5." pass.
    if (!allDigits(whole) || !allDigits(fraction) || (whole.empty() && fraction.empty()))
        return std::nullopt;
    if (fraction.size() > static_cast<size_t>(decimals))
        fraction.resize(static_cast<size_t>(decimals));
    // "1.5" with 3 decimals pads "5" to "500" and reads "1500".
    fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    const std::string scaled = whole + fraction;
    // Leading zeros cost nothing; only the significant digits can overflow.
    const size_t first = scaled.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    // At most 18 significant digits are accepted, a count that fits in 64 bits whatever the digits
    // are.
    if (scaled.size() - first > static_cast<size_t>(std::numeric_limits<int64_t>::digits10))
        return std::nullopt;
    return wholeNumber(std::string_view(scaled).substr(first));
}

} // namespace numeric_keypad
