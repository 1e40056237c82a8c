// The register reads of the gauge, shape and trend plans: a word, or two with the high word
// second. Outside the area both read 0, so a plan drawn from a bad address shows its minimum
// rather than failing.
#pragma once

#include "shell/registers/register_images.h"

#include <cstdint>

namespace gauges {

inline uint16_t wordAt(const registers::WordImage &words, int area, int64_t address)
{
    return address >= 0 && address < words.perArea() ? words.read(area, static_cast<int>(address)) : uint16_t{0};
}

inline uint32_t pairAt(const registers::WordImage &words, int area, int64_t address)
{
    return wordAt(words, area, address) | static_cast<uint32_t>(wordAt(words, area, address + 1)) << 16;
}

// A 16-bit or, when wide, a 32-bit format read unsigned.
inline int64_t unsignedValue(const registers::WordImage &words, int area, int64_t address, bool wide)
{
    return wide ? int64_t{pairAt(words, area, address)} : int64_t{wordAt(words, area, address)};
}

} // namespace gauges
