/*
 * Handles 32-bit values as register pairs through the block calls, whose lock keeps other blocks
 * from landing between the halves.
 */
#include "shell/registers/register_images.h"

#include <array>

namespace registers {

uint32_t WordImage::read32(int area, int address) const
{
    std::array<uint16_t, 2> words{};
    readBlock(area, address, words);
    return static_cast<uint32_t>(words[0]) | static_cast<uint32_t>(words[1]) << 16;
}

bool WordImage::write32(int area, int address, uint32_t value)
{
    // 0x12345678 is stored as 0x5678, then 0x1234.
    const std::array<uint16_t, 2> words{static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16)};
    return writeBlock(area, address, words);
}

} // namespace registers
