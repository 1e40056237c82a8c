/*
 * Turns one record value into the text of its column. The number is first put together from one or
 * two 16-bit words, then the low three bits of the format choose signed, hexadecimal or plain
 * decimal output. Both decimal forms are cut to the digit count and then given a decimal point or
 * zero padding, while hexadecimal is only cut. Nothing is kept between calls.
 */
#include "screen_runtime/tables/value_columns.h"

#include "records/record_buffers/buffer_readers.h"
#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "shell/helpers/helpers.h"

#include <bit>
#include <cstdio>

namespace screen_tables {

namespace {

constexpr int kFirstValue = 2;
constexpr int kLastValue = 11;
constexpr uint8_t kPadBit = 8;

enum ValueType : uint8_t { kOneWord = 0, kTwoWords = 1, kFloat = 2 };
enum Format : uint8_t { kDecimal = 0, kSignedDecimal = 1, kHex = 2 };

int32_t valueOf(const ValueColumn &c, const RecordValues &values, int index)
{
    // Only the low 16 bits of an element count, so a sign-extended element cannot spill into the
    // high word.
    const auto low = static_cast<uint32_t>(values[static_cast<size_t>(index)]) & 0xFFFFu;
    if (c.type != kTwoWords && c.type != kFloat)
        return static_cast<int32_t>(low);
    const uint32_t high = index < kLastValue ? static_cast<uint32_t>(values[static_cast<size_t>(index) + 1]) & 0xFFFFu : 0u;
    // The low word comes first: elements 1 and 2 give 0x00020001, which is 131073.
    const uint32_t word = high << 16 | low;
    if (c.type == kTwoWords)
        return static_cast<int32_t>(word);
    // The word's bits are reinterpreted, not converted: 0x3F800000 becomes 1.0 before scaling.
    return records::ScaleToInt(c.decimals, std::bit_cast<float>(word));
}

std::string lastCharacters(const std::string &text, size_t count)
{
    // Keeps the end of the text: "12345" cut to 3 gives "345", and a count of 0 gives an empty
    // text.
    return text.size() > count ? text.substr(text.size() - count) : text;
}

std::string hexText(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(value));
    return text;
}

// The digits cut to the column's digit count, then the decimal point or the zero padding.
std::string shaped(const ValueColumn &c, const std::string &text)
{
    const std::string kept = lastCharacters(text, c.digits);
    if (c.decimals > 0)
        return numeric_keypad::FormatDecimal(kept, c.decimals);
    // Padding applies only to columns without decimals, because the decimal branch has already
    // returned.
    if ((c.format & kPadBit) != 0)
        return shell::PadZeros(kept, c.digits);
    return kept;
}

} // namespace

std::string RecordValueText(const ValueColumn &column, const RecordValues &values, int valueIndex)
{
    if (valueIndex < kFirstValue || valueIndex > kLastValue)
        return {};
    const int32_t v = valueOf(column, values, valueIndex);
    switch (column.format & 7) {
    case kSignedDecimal: {
        // A single word arrives as 0..65535 and must be narrowed to get its sign back: 65535 shows
        // as -1.
        const int32_t shown = column.type == kOneWord ? static_cast<int16_t>(v) : v;
        const std::string text = std::to_string(shown);
        const bool negative = shown < 0;
        // The minus sign is taken off before the cut, so it uses up no digit: -12345 with 3 digits
        // gives "-345". Working on the text also copes with the lowest 32-bit value, which has no
        // positive counterpart.
        const std::string body = shaped(column, negative ? text.substr(1) : text);
        return negative ? "-" + body : body;
    }
    case kHex:
        return lastCharacters(hexText(v), column.digits);
    default:
        return shaped(column, std::to_string(v));
    }
}

} // namespace screen_tables
