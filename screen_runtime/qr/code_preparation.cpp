/*
 * Turns the text of a code into data bytes, expanding the escapes in one pass. A malformed escape
 * discards everything unescape has gathered, and prepareCode then falls back to a plain copy.
 */
#include "screen_runtime/qr/code_preparation.h"

#include "shell/helpers/helpers.h"

#include <optional>

namespace qr {

namespace {

constexpr uint8_t kEscape = '~';

int hexValue(uint8_t c)
{
    return shell::HexDigitValue(static_cast<char>(c));
}

std::optional<PreparedCode> unescape(std::span<const uint8_t> code)
{
    PreparedCode out;
    out.binaryOperation = true;
    size_t i = 0;
    while (i < code.size()) {
        if (code[i] != kEscape) {
            out.bytes.push_back(code[i++]);
            continue;
        }
        // A doubled "~" must be tested before the search for a closing one, or it would be read as
        // an escape with no digits.
        if (i + 1 < code.size() && code[i + 1] == kEscape) {
            out.bytes.push_back(kEscape);
            i += 2;
            continue;
        }
        size_t close = i + 1;
        while (close < code.size() && code[close] != kEscape)
            ++close;
        // Between the marks there must be whole hex pairs: "~1B41~" has four digits and gives 0x1B
        // and 0x41, while "~1B4~" is refused. An escape that is never closed is refused too.
        if (close == code.size() || (close - i - 1) % 2 != 0)
            return std::nullopt;
        for (size_t k = i + 1; k < close; k += 2) {
            const int high = hexValue(code[k]);
            const int low = hexValue(code[k + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            const auto byte = static_cast<uint8_t>(high * 16 + low);
            out.binary = out.binary || isControlByte(byte);
            out.bytes.push_back(byte);
        }
        i = close + 1;
    }
    return out;
}

} // namespace

PreparedCode prepareCode(std::span<const uint8_t> code, bool binaryOperation)
{
    if (binaryOperation)
        if (auto escaped = unescape(code))
            return std::move(*escaped);
    return PreparedCode{std::vector<uint8_t>(code.begin(), code.end()), false, false};
}

} // namespace qr
