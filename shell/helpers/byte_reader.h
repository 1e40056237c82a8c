// A bounded reader over untrusted bytes: it answers nothing rather than read past the end. Frames,
// record files and whatever else comes from outside are read through this one class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace shell {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint8_t> u8()
    {
        if (remaining() < 1)
            return std::nullopt;
        return bytes_[offset_++];
    }

    // A little-endian 16-bit word; nullopt when fewer than two bytes are left.
    std::optional<uint16_t> u16()
    {
        if (remaining() < 2)
            return std::nullopt;
        const auto value = static_cast<uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return value;
    }

    // A little-endian 32-bit number; nullopt (and nothing consumed) when fewer than four are left.
    std::optional<uint32_t> u32()
    {
        if (remaining() < 4)
            return std::nullopt;
        const uint32_t low = *u16();
        const uint32_t high = *u16();
        return low | high << 16;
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

} // namespace shell
