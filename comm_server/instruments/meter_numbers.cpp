#include "comm_server/instruments/meter_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace merlo {

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Splits off a leading sign; true when it was a minus.
bool takeSign(std::string_view &text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool minus = text.front() == '-';
        text.remove_prefix(1);
        return minus;
    }
    return false;
}

std::string padded(std::string digits, std::size_t size)
{
    if (digits.size() < size)
        digits.append(size - digits.size(), '0');
    return digits;
}

// The digits with a point after the first `before` of them, padded so that there are enough.
std::string pointAfter(const std::string &digits, std::size_t before)
{
    const std::string d = padded(digits, before);
    return d.substr(0, before) + "." + d.substr(before);
}

std::string cut(std::string text, int n)
{
    if (n < 0)
        n = 0;
    if (text.size() > static_cast<std::size_t>(n))
        text.resize(static_cast<std::size_t>(n));
    return text;
}

struct Prefix {
    const char *name;
    int before;   // digits before the point; 0 or less puts zeros after it
};

// 10^-16 .. below 10^3; at 1 and more the number goes without prefix, as far as three places
// before the point reach.
std::optional<Prefix> smallPrefix(int exponent)
{
    if (exponent >= -16 && exponent <= -9)
        return Prefix{"p", exponent + 12};
    if (exponent >= -8 && exponent <= -6)
        return Prefix{"n", exponent + 9};
    if (exponent >= -5 && exponent <= -3)
        return Prefix{"u", exponent + 6};
    if (exponent >= -2 && exponent <= 0)
        return Prefix{"m", exponent + 3};
    if (exponent >= 1 && exponent <= 3)
        return Prefix{"", exponent};
    return std::nullopt;
}

} // namespace

std::optional<double> readNumber(std::string_view text)
{
    text = trimmed(text);
    const bool minus = takeSign(text);
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return minus ? -value : value;
}

std::optional<int> readInteger(std::string_view text)
{
    text = trimmed(text);
    const bool minus = takeSign(text);
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    value = minus ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

Decimal splitDecimal(double value)
{
    Decimal decimal;
    if (value == 0 || !std::isfinite(value))
        return decimal;
    decimal.negative = value < 0;
    // "d.ddddde+XX": six significant digits, rounded by the library.
    char text[32];
    std::snprintf(text, sizeof text, "%.5e", std::fabs(value));
    decimal.digits = std::string(1, text[0]) + std::string(text + 2, 5);
    decimal.exponent = std::atoi(text + 8) + 1;
    while (!decimal.digits.empty() && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    return decimal;
}

std::optional<Decimal> SplitDecimal(std::string_view text)
{
    const auto value = readNumber(text);
    if (!value)
        return std::nullopt;
    return splitDecimal(*value);
}

std::string formatSignificant(double value, int n)
{
    const Decimal decimal = splitDecimal(value);
    const std::string d = padded(decimal.digits, static_cast<std::size_t>(std::max(n - 1, 0)));
    std::string text;
    const int x = decimal.exponent;
    if (x == 0)
        text = "0." + d;
    else if (x >= 1 && x <= 3)
        text = pointAfter(d, static_cast<std::size_t>(x));
    else if (x >= -4 && x <= -1)
        text = "0." + std::string(static_cast<std::size_t>(-x), '0') + d;
    else
        text = d;
    if (decimal.negative)
        text = "-" + text;
    return cut(text, n);
}

std::optional<std::string> formatSmallPrefix(double value, int n)
{
    const Decimal decimal = splitDecimal(value);
    const auto prefix = smallPrefix(decimal.exponent);
    if (!prefix)
        return std::nullopt;
    const std::string d = padded(decimal.digits, 6);
    std::string text = prefix->before <= 0 ? "0." + std::string(static_cast<std::size_t>(-prefix->before), '0') + d
                                           : pointAfter(d, static_cast<std::size_t>(prefix->before));
    if (decimal.negative)
        text = "-" + text;
    return cut(text, n) + prefix->name;
}

std::optional<std::string> formatLargePrefix(double value, int n)
{
    const Decimal decimal = splitDecimal(value);
    const int x = decimal.exponent;
    std::string digits = decimal.digits;
    const char *suffix = nullptr;
    int before = 1;
    if (x >= -1 && x <= 3) {
        // Kilo with zeros in front, one more for each place the number lies below 1000: 0.1 up
        // to 1 takes four of them and 0.01 up to 0.1 five, so that those show at their size too.
        suffix = "K";
        digits = std::string(static_cast<std::size_t>(4 - x), '0') + digits;
    } else if (x >= 4 && x <= 15) {
        static const char *const large[] = {"K", "M", "G", "T"};
        suffix = large[(x - 4) / 3];
        before = x - 3 - 3 * ((x - 4) / 3);
    } else {
        return std::nullopt;
    }
    // A reading of 0.01 to 0.1 has its first digit in the seventh place: the cut keeps that one, so
    // that six places show it as a resistance and not as 0.0000K.
    const std::string text = pointAfter(padded(digits, 4), static_cast<std::size_t>(before));
    const auto first = text.find_first_not_of("0.");
    const int kept = first == std::string::npos ? n : std::max(n, static_cast<int>(first) + 1);
    return cut(text, kept) + suffix;
}

std::optional<std::string> FormatSignificant(std::string_view text, int n)
{
    const auto value = readNumber(text);
    if (!value)
        return std::nullopt;
    return formatSignificant(*value, n);
}

std::optional<std::string> FormatSmallPrefix(std::string_view text, int n)
{
    const auto value = readNumber(text);
    if (!value)
        return std::nullopt;
    return formatSmallPrefix(*value, n);
}

std::optional<std::string> FormatLargePrefix(std::string_view text, int n)
{
    const auto value = readNumber(text);
    if (!value)
        return std::nullopt;
    return formatLargePrefix(*value, n);
}

} // namespace merlo
