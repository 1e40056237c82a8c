// The one fixed-point text routine of the system and its inverse for operator entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numeric_keypad {

// Text is a decimal integer; the result is that integer written with Decimals fraction digits,
// "1234" with 2 giving "12.34" and "-5" with 1 "-0.5". Decimals outside 1..9 and a text that is no
// integer come back unchanged, so that a caller with a stray value still shows something.
std::string FormatDecimal(std::string_view text, int decimals);

// The digits of an entry without its sign, a point allowed, as the integer scaled by 10 to the
// power of decimals: "12.345" with 2 gives 1234 (further digits are dropped, not rounded). No
// value when the text holds anything but digits and one point, or the scaled number does not
// fit in 64 bits; the caller decides what such an entry means.
std::optional<int64_t> ParseDecimal(std::string_view digits, int decimals);

} // namespace numeric_keypad
