// Word-level writing and reading shared by the builders and the parsers, with the running XOR
// that every check word is made of.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "shell/link_frames/byte_reader.h"

namespace link_frames::detail {

// Stores the words little-endian from `at` on and gives the byte after them: on a little-endian
// machine one copy, not a byte at a time.
inline uint8_t *putWords(uint8_t *at, std::span<const uint16_t> words)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (!words.empty())
            std::memcpy(at, words.data(), words.size_bytes());
        return at + words.size_bytes();
    }
    for (const uint16_t word : words) {
        *at++ = static_cast<uint8_t>(word & 0xFF);
        *at++ = static_cast<uint8_t>(word >> 8);
    }
    return at;
}

class WordWriter {
public:
    explicit WordWriter(size_t expectedBytes = 0) { bytes_.reserve(expectedBytes); }

    void word(uint16_t value)
    {
        bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
        check_ ^= value;
    }
    // Bytes that the check does not cover (memo text, announcement line).
    void raw(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // The check word over every word written so far.
    void check() { word(check_); }

    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    uint16_t check_ = 0;
};

// Reads a frame that the parser has already found whole; running out of words is a fault of the
// parser's length rules, never of the input.
class WordReader {
public:
    explicit WordReader(std::span<const uint8_t> frame) : reader_(frame) {}

    uint16_t word()
    {
        const auto value = reader_.u16();
        assert(value && "frame shorter than its length rule");
        check_ ^= value.value_or(0);
        return value.value_or(0);
    }
    std::span<const uint8_t> raw(size_t count)
    {
        const auto piece = reader_.bytes(count);
        assert(piece && "frame shorter than its length rule");
        return piece.value_or(std::span<const uint8_t>{});
    }
    // Reads the check word and tells whether it is the XOR of every word before it.
    bool checkMatches()
    {
        const uint16_t expected = check_;
        return word() == expected;
    }

private:
    ByteReader reader_;
    uint16_t check_ = 0;
};

// A word at a byte offset of bytes already known to be there.
inline uint16_t wordAt(std::span<const uint8_t> bytes, size_t offset)
{
    assert(offset + 2 <= bytes.size());
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::span<const uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

} // namespace link_frames::detail
