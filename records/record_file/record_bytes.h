// Little-endian access to record bytes: a bounded reader and a writer into a fixed record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace records {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint8_t> u8()
    {
        if (remaining() < 1)
            return std::nullopt;
        return bytes_[offset_++];
    }

    std::optional<uint16_t> u16()
    {
        if (remaining() < 2)
            return std::nullopt;
        const auto value = static_cast<uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return value;
    }

    std::optional<uint32_t> u32()
    {
        const auto low = u16();
        if (!low)
            return std::nullopt;
        const auto high = u16();
        if (!high) {
            offset_ -= 2;
            return std::nullopt;
        }
        return static_cast<uint32_t>(*low) | static_cast<uint32_t>(*high) << 16;
    }

    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
};

inline void putU16(std::span<uint8_t> out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void putU32(std::span<uint8_t> out, size_t at, uint32_t value)
{
    putU16(out, at, static_cast<uint16_t>(value));
    putU16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace records
