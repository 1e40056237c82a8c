/*
 * Carries a numeric element from its registers to an editable text and back. An entry is split
 * into sign and magnitude, scaled to an integer by the element's decimals, and checked against the
 * limits and the register format; the accepted integer is then what the store takes. Limits and
 * values share that scaled form, so they compare directly. StoreEntry checks no range itself, so
 * EvaluateEntry has to come first.
 */
#include "screen_runtime/numeric_keypad/keypad_entry.h"

#include "screen_runtime/drawing/value_formats.h"
#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <charconv>

namespace numeric_keypad {

namespace {

using drawing::ValueWidth;

drawing::RegisterCode codeOf(const KeypadElement &element) { return drawing::DecodeRegisterCode(element.areaFormat); }

bool isSigned16(const KeypadElement &element)
{
    return element.isSigned && codeOf(element).width == ValueWidth::Word16;
}

// The parameter is either the limit itself or the address of its register. Wider formats take the
// low word first: 0x5678 followed by 0x1234 gives 0x12345678.
int32_t readLimit(const registers::WordImage &image, const KeypadElement &element, bool fromRegister, int32_t param)
{
    const drawing::RegisterCode code = codeOf(element);
    int32_t value = param;
    if (fromRegister) {
        const auto address = static_cast<uint16_t>(param);
        // A word past the end of the area counts as 0, which covers the second word of a value
        // that starts on the last address.
        const auto word = [&](int a) { return a < registers::kWordsPerArea ? image.read(code.area, a) : 0u; };
        uint32_t bits = word(address);
        if (code.width != ValueWidth::Word16)
            bits |= static_cast<uint32_t>(word(address + 1)) << 16;
        value = static_cast<int32_t>(bits);
    }
    // A signed word has to be sign-extended: 0xFFFF was read as 65535 and must act as -1.
    return isSigned16(element) ? static_cast<int16_t>(value) : value;
}

bool hasDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The unsigned part of an entry, or the verdict that ends the check.
EntryResult magnitude(std::string_view digits, int decimals, int64_t &out)
{
    if (decimals > 0) {
        const auto parsed = ParseDecimal(digits, decimals);
        if (!parsed && hasDigit(digits))
            return {EntryVerdict::OutOfRange, 0}; // too many digits for 64 bits
        out = parsed.value_or(0);
        return {EntryVerdict::Accepted, 0};
    }
    // Without decimals a point is not allowed: "1.5" stops at the point and is no number.
    const char *end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, out);
    if (ec == std::errc::result_out_of_range)
        return {EntryVerdict::OutOfRange, 0};
    // The caller has taken off one sign, and from_chars would accept another, so "--5" is caught
    // here.
    if (digits.empty() || ec != std::errc{} || ptr != end || digits.front() == '-')
        return {EntryVerdict::NotANumber, 0};
    return {EntryVerdict::Accepted, 0};
}

bool fitsFormat(const KeypadElement &element, int64_t value)
{
    // Other widths need no test, since the limits are 32-bit and have already bounded the value.
    if (codeOf(element).width != ValueWidth::Word16)
        return true;
    return element.isSigned ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
}

} // namespace

std::string CurrentValueText(const registers::WordImage &image, const shell::LinkProtocols &protocols,
                             const KeypadElement &element)
{
    const drawing::RegisterCode code = codeOf(element);
    const uint32_t bits = drawing::ReadValue(image, protocols, code, element.address);
    const auto text = drawing::ValueText(bits, code.width, element.isSigned, element.decimals);
    // A value that has no text form starts the entry empty.
    if (!text)
        return std::string();
    return FormatDecimal((text->negative ? "-" : "") + text->digits, element.decimals);
}

Limits ReadLimits(const registers::WordImage &image, const KeypadElement &element)
{
    // Minimum first, as in Limits, although it comes from param2 and the maximum from param1.
    return {readLimit(image, element, element.minFromRegister, element.param2),
            readLimit(image, element, element.maxFromRegister, element.param1)};
}

std::string RangeText(const Limits &limits, int decimals)
{
    // Limits of 0 and 1000 with 1 decimal read "0.0~100.0".
    return FormatDecimal(std::to_string(limits.min), decimals) + "~" + FormatDecimal(std::to_string(limits.max), decimals);
}

std::string ShownEntry(std::string_view entry, bool masked)
{
    // Sign and point get a star too, so the length of the entry stays visible.
    return masked ? std::string(entry.size(), '*') : std::string(entry);
}

EntryResult EvaluateEntry(std::string_view entry, const KeypadElement &element, const Limits &limits)
{
    const bool negative = entry.starts_with('-');
    if (negative)
        entry.remove_prefix(1);
    // An entry without a digit (left empty after a refusal, or a lone sign) is no value: writing
    // it as 0 would send a set point the operator never typed.
    if (!hasDigit(entry))
        return {EntryVerdict::NotANumber, 0};
    int64_t value = 0;
    if (const EntryResult early = magnitude(entry, element.decimals, value); early.verdict != EntryVerdict::Accepted)
        return early;
    // The magnitude is never negative, so changing its sign cannot overflow. "-1.5" with 1 decimal
    // is -15 here.
    if (negative)
        value = -value;
    // Both tests are needed: with a maximum of 100000, the entry 70000 is within the limits but
    // does not fit an unsigned word.
    if (value > limits.max || value < limits.min || !fitsFormat(element, value))
        return {EntryVerdict::OutOfRange, 0};
    // Being between two 32-bit limits, the value survives the narrowing unchanged.
    return {EntryVerdict::Accepted, static_cast<int32_t>(value)};
}

bool StoreEntry(registers::WordImage &image, const shell::LinkProtocols &protocols, const KeypadElement &element,
                int32_t value)
{
    const drawing::RegisterCode code = codeOf(element);
    // A single-precision register gets floating-point bits made from the scaled integer and the
    // decimals; other formats take the integer's own bits, -1 being 0xFFFFFFFF.
    const uint32_t bits = code.width == ValueWidth::Single ? drawing::SingleBitsOfScaled(value, element.decimals)
                                                           : static_cast<uint32_t>(value);
    // Sent only once the keypad has closed: a block read before the PLC has it must not put the
    // old value back in the image the frame is built from.
    return drawing::WriteValueToSend(image, protocols, code, element.address, bits);
}

} // namespace numeric_keypad
