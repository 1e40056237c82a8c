// A string of fixed capacity with a length byte, as the element and text tables hold them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace screen_model {

inline constexpr size_t kWidestPackedText = 50;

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

    // The n characters at text, n at most Capacity, where Capacity characters can be read from
    // text whatever n is: one copy of a fixed size, without a branch or a call, for a table that
    // packs its texts.
    void assignPadded(const char *text, uint8_t n)
    {
        std::memcpy(chars_.data(), text, Capacity);
        length_ = n;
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

// Empty texts fewer than this between texts are kept as texts of no length, which cost a byte
// each but spare a run's start when put back.
inline constexpr size_t kShortestEmptyRun = 4;

// Texts kept in few bytes: runs of empty texts, each followed by a run of texts as their length
// byte and their characters. Put back, an empty text is one store and any other one copy of a
// fixed size.
template <size_t Capacity>
void PackTexts(std::vector<char> &pool, std::span<const ShortString<Capacity>> texts)
{
    size_t i = 0;
    while (i < texts.size()) {
        size_t empty = 0;
        while (i + empty < texts.size() && empty < 255 && texts[i + empty].empty())
            ++empty;
        i += empty;
        size_t full = 0;
        while (i + full < texts.size() && full < 255) {
            if (!texts[i + full].empty()) {
                ++full;
                continue;
            }
            size_t gap = 0;
            while (i + full + gap < texts.size() && gap < kShortestEmptyRun && texts[i + full + gap].empty())
                ++gap;
            if (gap == kShortestEmptyRun || i + full + gap == texts.size() || full + gap >= 255)
                break;
            full += gap;
        }
        pool.push_back(static_cast<char>(empty));
        pool.push_back(static_cast<char>(full));
        for (const ShortString<Capacity> &text : texts.subspan(i, full)) {
            pool.push_back(static_cast<char>(text.size()));
            pool.insert(pool.end(), text.view().begin(), text.view().end());
        }
        i += full;
    }
}
// After the last texts: room for the widest field to be read in full.
inline void EndPackedTexts(std::vector<char> &pool)
{
    pool.resize(pool.size() + kWidestPackedText);
    pool.shrink_to_fit();
}
// The texts packed at `at` into texts, of the capacity and the number they were packed with;
// where the next packed texts begin.
template <size_t Capacity>
const char *UnpackTexts(const char *at, std::span<ShortString<Capacity>> texts)
{
    static_assert(Capacity <= kWidestPackedText);
    size_t i = 0;
    while (i < texts.size()) {
        const auto empty = static_cast<uint8_t>(*at++);
        const auto full = static_cast<uint8_t>(*at++);
        ShortString<Capacity> *to = texts.data() + i;
#pragma GCC unroll 8
        for (ShortString<Capacity> *const end = to + empty; to != end; ++to)
            to->clear();
        i += empty;
        for (const size_t end = i + full; i < end; ++i) {
            const auto n = static_cast<uint8_t>(*at);
            texts[i].assignPadded(at + 1, n);
            at += 1 + n;
        }
    }
    return at;
}

} // namespace screen_model
