// Writes the data codewords most significant bit first into a buffer that the caller owns.
#pragma once

#include <cstdint>
#include <span>

namespace qr {

class BitWriter {
public:
    explicit BitWriter(std::span<uint8_t> buffer) : buffer_(buffer)
    {
        for (uint8_t &byte : buffer_)
            byte = 0;
    }

    int capacityBits() const { return static_cast<int>(buffer_.size()) * 8; }
    int bitsWritten() const { return bits_; }
    int freeBits() const { return capacityBits() - bits_; }

    // The caller checks freeBits first: bits past the buffer are dropped, never written.
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bits_ >= capacityBits())
                return;
            if ((value >> i) & 1u)
                buffer_[static_cast<size_t>(bits_ / 8)] |= static_cast<uint8_t>(0x80u >> (bits_ % 8));
            ++bits_;
        }
    }

private:
    std::span<uint8_t> buffer_;
    int bits_ = 0;
};

} // namespace qr
