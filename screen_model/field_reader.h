// The one reader through which every field of a screen record is taken from the project image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace screen_model {

// Project bytes are untrusted, so the reader never leaves the image: a field that would pass its
// end reads as 0 and marks the reader failed; it stays failed, and the decoder checks it after
// each element.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> image, size_t cursor);

    // The unsigned little-endian value of the next n bytes (1..4).
    uint32_t ReadField(int n);
    // Two bytes, the first one high.
    uint16_t ReadBigEndian16();
    // A counted string: one length byte and that many bytes, as they stand in the image.
    std::string_view ReadCounted();
    // A string of a length read before.
    std::string_view ReadBytes(size_t n);
    void Skip(size_t n);

    bool failed() const { return failed_; }
    size_t DecodeCursor() const { return cursor_; }

private:
    bool take(size_t n);

    std::span<const uint8_t> image_;
    size_t cursor_;
    bool failed_ = false;
};

} // namespace screen_model
