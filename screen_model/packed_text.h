// Packed parameter strings: values written as hexadecimal fields one after the other.
#pragma once

#include "screen_model/short_string.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen_model {

// The digits hexN(x) takes: at least N (at most 8), more when x needs them.
constexpr int HexWidth(uint32_t value, int digits)
{
    const int needed = value == 0 ? 1 : (std::bit_width(value) + 3) / 4;
    const int wanted = digits > 8 ? 8 : digits;
    return needed > wanted ? needed : wanted;
}

// Writes hexN(x) in upper case to out, which has room for HexWidth(value, digits) characters.
inline void WriteHex(char *out, uint32_t value, int width)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = width - 1; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
}

// hexN(x) is x in upper-case hexadecimal with at least N digits; a value that needs more digits
// gets them and shifts every field after it, as the screen designer's packing does. Only the
// first 100 characters can ever reach an element (Text1 and Text2), so the rest is dropped.
class PackedText {
public:
    static constexpr size_t kCapacity = 128;

    // Written in place: a screen change packs a few hundred fields.
    PackedText &hex(uint32_t value, int digits)
    {
        const auto width = static_cast<size_t>(HexWidth(value, digits));
        if (width <= kCapacity - length_) [[likely]] {
            WriteHex(chars_ + length_, value, static_cast<int>(width));
            length_ += width;
            return *this;
        }
        char all[8];
        WriteHex(all, value, static_cast<int>(width));
        return text({all, width});
    }
    PackedText &text(std::string_view characters);

    std::string_view view() const { return {chars_, length_}; }
    // Characters from (1-based) position from, at most count of them.
    std::string_view slice(size_t from, size_t count) const;

private:
    // Only the first length_ characters are ever read, so the rest needs no clearing.
    char chars_[kCapacity];
    size_t length_ = 0;
};

// hexN(x) alone, for fields that are appended to a text.
struct HexDigits {
    char chars[8];
    size_t length;
    std::string_view view() const { return {chars, length}; }
};

inline HexDigits Hex(uint32_t value, int digits)
{
    HexDigits out;
    out.length = static_cast<size_t>(HexWidth(value, digits));
    WriteHex(out.chars, value, static_cast<int>(out.length));
    return out;
}

} // namespace screen_model
