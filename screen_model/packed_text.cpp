#include "screen_model/packed_text.h"

namespace screen_model {

HexDigits Hex(uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int needed = 1;
    while (needed < 8 && (value >> (4 * needed)) != 0)
        ++needed;
    if (digits > needed)
        needed = digits > 8 ? 8 : digits;
    HexDigits out{};
    out.length = static_cast<size_t>(needed);
    for (int i = needed - 1; i >= 0; --i) {
        out.chars[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

PackedText &PackedText::text(std::string_view characters)
{
    for (char c : characters) {
        if (length_ == kCapacity)
            break;
        chars_[length_++] = c;
    }
    return *this;
}

PackedText &PackedText::hex(uint32_t value, int digits)
{
    return text(Hex(value, digits).view());
}

std::string_view PackedText::slice(size_t from, size_t count) const
{
    const std::string_view all = view();
    if (from < 1 || from > all.size())
        return {};
    return all.substr(from - 1, count);
}

} // namespace screen_model
