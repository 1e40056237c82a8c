// The arithmetic and move operations: 1..11 and 44..48.
#include "screen_model/macro/macro_run.h"

#include <bit>
#include <cmath>
#include <limits>

namespace macro {

namespace {

constexpr uint8_t kSignedDivision = 0x02;

// A divisor of 0 counts as 1. The one signed quotient that does not fit, INT32_MIN / -1, wraps
// to INT32_MIN as the rest of the arithmetic does; its remainder is 0.
uint32_t divide(uint32_t b, uint32_t c, bool isSigned, bool remainder)
{
    if (c == 0)
        c = 1;
    if (!isSigned)
        return remainder ? b % c : b / c;
    const auto sb = static_cast<int32_t>(b);
    const auto sc = static_cast<int32_t>(c);
    if (sc == -1)
        return remainder ? 0u : 0u - b;
    return static_cast<uint32_t>(remainder ? sb % sc : sb / sc);
}

uint32_t calculate(uint8_t op, uint32_t b, uint32_t c, uint8_t flags)
{
    const bool isSigned = (flags & kSignedDivision) != 0;
    switch (op) {
    case 1: return b + c;
    case 2: return b - c;
    case 3: return b * c;
    case 4: return divide(b, c, isSigned, false);
    case 5: return divide(b, c, isSigned, true);
    case 6: return b | c;
    case 7: return b & c;
    case 8: return b ^ c;
    case 9: return b << (c & 31);
    case 10: return b >> (c & 31);
    default: return 0;
    }
}

// Nearest, halves to the even neighbour, symmetric about 0. Not a number gives 0; values beyond
// the 32-bit range stop at its ends rather than wrap.
int32_t roundToInteger(float value)
{
    if (std::isnan(value))
        return 0;
    const double d = value;
    double whole = std::floor(d);
    const double fraction = d - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

int areaOf(uint8_t code) { return (code & 7) - 1; }

} // namespace

void MacroRun::arithmetic(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const bool w = wide(i);
    const uint32_t b = valueOf(i.Code2, i.Value2, w);
    const uint32_t c = valueOf(i.Code3, i.Value3, w);
    writeArea(areaOf(i.Code1), i.Value1, calculate(i.Op, b, c, i.OpFlags), w, Changed::Always);
}

// A constant source carries 24 bits: Value2, then the high nibble of Code2 as bits 16..19 and
// the high nibble of OpFlags as bits 20..23.
void MacroRun::move(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const bool w = wide(i);
    const uint32_t value = (i.Code2 & 7) == 0
                               ? i.Value2 | static_cast<uint32_t>(i.Code2 >> 4) << 16
                                     | static_cast<uint32_t>(i.OpFlags >> 4) << 20
                               : valueOf(i.Code2, i.Value2, w);
    if (writeArea(areaOf(i.Code1), i.Value1, value, w, Changed::Only))
        sendRegister(areaOf(i.Code1), i.Value1, w);
}

// The source's code picks an area of link 2: code c is area 7 + c.
// Code 0 would name area 7, which is link 1's: like a constant destination, refused.
void MacroRun::moveFromLink2(const Instruction &i)
{
    if ((i.Code1 & 7) == 0 || (i.Code2 & 7) == 0)
        return;
    const bool w = wide(i);
    const uint32_t value = areaValue(7 + (i.Code2 & 7), i.Value2, w);
    if (writeArea(areaOf(i.Code1), i.Value1, value, w, Changed::Only))
        sendRegister(areaOf(i.Code1), i.Value1, w);
}

// The destination's code picks an area of link 2: code c is area 7 + c.
void MacroRun::moveToLink2(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const bool w = wide(i);
    const int area = 7 + (i.Code1 & 7);
    if (writeArea(area, i.Value1, valueOf(i.Code2, i.Value2, w), w, Changed::Only))
        sendRegister(area, i.Value1, w);
}

void MacroRun::floatToInteger(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const auto value = std::bit_cast<float>(valueOf(i.Code2, i.Value2, true));
    const auto result = static_cast<uint32_t>(roundToInteger(value));
    if (writeArea(areaOf(i.Code1), i.Value1, result, true, Changed::Only))
        sendRegister(areaOf(i.Code1), i.Value1, true);
}

void MacroRun::integerToFloat(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const auto value = static_cast<int32_t>(valueOf(i.Code2, i.Value2, true));
    const auto result = std::bit_cast<uint32_t>(static_cast<float>(value));
    if (writeArea(areaOf(i.Code1), i.Value1, result, true, Changed::Only))
        sendRegister(areaOf(i.Code1), i.Value1, true);
}

} // namespace macro
