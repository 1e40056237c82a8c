// A string of fixed capacity with a length byte, as the element and text tables hold them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen_model {

// Assigning or appending keeps what fits and drops the rest, which is how every destination of
// a screen record treats a text longer than itself.
template <size_t Capacity>
class ShortString {
    static_assert(Capacity > 0 && Capacity < 256, "the length is one byte");

public:
    static constexpr size_t capacity = Capacity;

    ShortString() = default;

    void clear() { length_ = 0; }

    void assign(std::string_view text)
    {
        length_ = 0;
        append(text);
    }

    void append(std::string_view text)
    {
        const size_t room = Capacity - length_;
        const size_t n = text.size() < room ? text.size() : room;
        std::copy_n(text.data(), n, chars_.data() + length_);
        length_ = static_cast<uint8_t>(length_ + n);
    }

    std::string_view view() const { return {chars_.data(), length_}; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    friend bool operator==(const ShortString &a, std::string_view b) { return a.view() == b; }
    // The bytes past the length are left over from earlier texts and do not count.
    friend bool operator==(const ShortString &a, const ShortString &b) { return a.view() == b.view(); }

private:
    uint8_t length_ = 0;
    // Left uninitialised where the string is default-initialised: only the first length_
    // characters are ever read, and a screen change makes hundreds of these.
    std::array<char, Capacity> chars_;
};

} // namespace screen_model
