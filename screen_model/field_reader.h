// The one reader through which every field of a screen record is taken from the project image.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace screen_model {

// Project bytes are untrusted, so the reader never leaves the image: a field that would pass its
// end reads as 0 and marks the reader failed; it stays failed, and the decoder checks it after
// each element.
//
// A screen change reads some thousand fields, so the reads are inline: a failed reader has its
// cursor at the end, which lets one comparison per field stand for both checks.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> image, size_t cursor) : image_(image), cursor_(cursor)
    {
        if (cursor_ > image_.size())
            fail();
    }

    // The unsigned little-endian value of the next n bytes (1..4).
    uint32_t ReadField(int n)
    {
        assert(n >= 1 && n <= 4);
        const auto count = static_cast<size_t>(n);
        if (!take(count))
            return 0;
        const uint8_t *at = image_.data() + cursor_;
        uint32_t value = at[0];
        if (count > 1)
            value |= static_cast<uint32_t>(at[1]) << 8;
        if (count > 2)
            value |= static_cast<uint32_t>(at[2]) << 16;
        if (count > 3)
            value |= static_cast<uint32_t>(at[3]) << 24;
        cursor_ += count;
        return value;
    }

    // Two bytes, the first one high.
    uint16_t ReadBigEndian16()
    {
        if (!take(2))
            return 0;
        const uint8_t *at = image_.data() + cursor_;
        cursor_ += 2;
        return static_cast<uint16_t>((at[0] << 8) | at[1]);
    }

    // A string of a length read before.
    std::string_view ReadBytes(size_t n)
    {
        if (!take(n))
            return {};
        const auto *start = reinterpret_cast<const char *>(image_.data() + cursor_);
        cursor_ += n;
        return {start, n};
    }

    // A counted string: one length byte and that many bytes, as they stand in the image.
    std::string_view ReadCounted() { return ReadBytes(ReadField(1)); }

    void Skip(size_t n)
    {
        if (take(n))
            cursor_ += n;
    }

    bool failed() const { return failed_; }
    size_t DecodeCursor() const { return cursor_; }

private:
    bool take(size_t n)
    {
        if (n <= image_.size() - cursor_) [[likely]]
            return true;
        fail();
        return false;
    }

    void fail()
    {
        failed_ = true;
        cursor_ = image_.size();
    }

    std::span<const uint8_t> image_;
    size_t cursor_;
    bool failed_ = false;
};

} // namespace screen_model
