// A bounded reader over untrusted bytes: it answers nothing rather than read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace link_frames {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // A little-endian 16-bit word; nullopt when fewer than two bytes are left.
    std::optional<uint16_t> u16()
    {
        if (remaining() < 2)
            return std::nullopt;
        const auto value = static_cast<uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return value;
    }

    // The next count bytes; nullopt (and nothing consumed) when fewer are left.
    std::optional<std::span<const uint8_t>> bytes(size_t count)
    {
        if (remaining() < count)
            return std::nullopt;
        const auto piece = bytes_.subspan(offset_, count);
        offset_ += count;
        return piece;
    }

    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
};

} // namespace link_frames
