// Packed parameter strings: values written as hexadecimal fields one after the other.
#pragma once

#include "screen_model/short_string.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen_model {

// hexN(x) is x in upper-case hexadecimal with at least N digits; a value that needs more digits
// gets them and shifts every field after it, as the screen designer's packing does. Only the
// first 100 characters can ever reach an element (Text1 and Text2), so the rest is dropped.
class PackedText {
public:
    static constexpr size_t kCapacity = 128;

    PackedText &hex(uint32_t value, int digits);
    PackedText &text(std::string_view characters);

    std::string_view view() const { return {chars_, length_}; }
    // Characters from (1-based) position from, at most count of them.
    std::string_view slice(size_t from, size_t count) const;

private:
    char chars_[kCapacity] = {};
    size_t length_ = 0;
};

// hexN(x) alone, for fields that are appended to a text.
struct HexDigits {
    char chars[8];
    size_t length;
    std::string_view view() const { return {chars, length}; }
};
HexDigits Hex(uint32_t value, int digits);

} // namespace screen_model
