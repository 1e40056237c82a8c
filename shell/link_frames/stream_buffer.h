// The bytes a parser has been fed and not yet consumed, with their position in the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace link_frames::detail {

class StreamBuffer {
public:
    void append(std::span<const uint8_t> bytes)
    {
        // Only what was consumed is moved out, once; a frame still arriving is never copied again.
        if (start_ > 0) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

    std::span<const uint8_t> available() const { return std::span(bytes_).subspan(start_); }

    void consume(size_t count)
    {
        const size_t taken = count < available().size() ? count : available().size();
        start_ += taken;
        offset_ += taken;
    }

    // Stream position of the first available byte.
    uint64_t offset() const { return offset_; }

private:
    std::vector<uint8_t> bytes_;
    size_t start_ = 0;
    uint64_t offset_ = 0;
};

} // namespace link_frames::detail
