// Bits that one segment costs in the data stream: mode indicator, character count and data.
#pragma once

#include "screen_runtime/qr/qr_tables.h"

namespace qr {

inline constexpr int kModeIndicatorBits = 4;

// n counts bytes in every class, so a Kanji segment of n bytes holds n / 2 characters.
constexpr int dataBits(CharClass cls, int n)
{
    switch (cls) {
    case CharClass::Numeric:
        return 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case CharClass::Alphanumeric:
        return 11 * (n / 2) + (n % 2 == 1 ? 6 : 0);
    case CharClass::Byte:
        return 8 * n;
    case CharClass::Kanji:
        return 13 * (n / 2);
    }
    return 0;
}

inline int segmentBits(CharClass cls, int n, int version)
{
    return kModeIndicatorBits + countIndicatorBits(version, cls) + dataBits(cls, n);
}

} // namespace qr
