#include "screen_runtime/drawing/value_formats.h"

#include "shell/registers/register_images.h"

#include <array>
#include <bit>
#include <cmath>

namespace drawing {

namespace {

uint16_t exchangeBytes(uint32_t word)
{
    return static_cast<uint16_t>((word & 0xFFu) << 8 | (word >> 8 & 0xFFu));
}

uint32_t word(const registers::WordImage &image, int area, int64_t address)
{
    if (address < 0 || address >= registers::kWordsPerArea)
        return 0;
    return image.read(area, static_cast<int>(address));
}

bool writeWords(registers::WordImage &image, int area, int64_t address, std::span<const uint16_t> words)
{
    if (address < 0 || address >= registers::kWordsPerArea)
        return false;
    return image.writeBlock(area, static_cast<int>(address), words);
}

std::optional<int64_t> roundHalfEven(double x)
{
    // Beyond 2^62 no display or entry has a use for the digits; refusing keeps llround defined.
    if (!std::isfinite(x) || std::fabs(x) >= 4.6e18)
        return std::nullopt;
    const double magnitude = std::nearbyint(std::fabs(x)); // the default mode rounds halves to even
    const auto n = static_cast<int64_t>(magnitude);
    return x < 0 ? -n : n;
}

} // namespace

RegisterCode DecodeRegisterCode(uint8_t areaFormat)
{
    RegisterCode code;
    code.area = areaFormat >> 4;
    code.format = areaFormat & 15;
    code.width = static_cast<ValueWidth>(code.format % 3);
    code.swapped = code.format > 2;
    return code;
}

bool UsesThreeRegisters(const shell::LinkProtocols &protocols, int area)
{
    return (area < 8 ? protocols.link1 : protocols.link2) == kThreeRegisterProtocol;
}

uint32_t ReadValue(const registers::WordImage &image, const shell::LinkProtocols &protocols,
                   const RegisterCode &code, int64_t address)
{
    const uint32_t w0 = word(image, code.area, address);
    if (code.width == ValueWidth::Word16)
        return code.swapped ? exchangeBytes(w0) : w0;
    if (UsesThreeRegisters(protocols, code.area))
        return w0 * 65536u + word(image, code.area, address + 2);
    const uint32_t w1 = word(image, code.area, address + 1);
    return code.swapped ? w0 * 65536u + w1 : w1 * 65536u + w0;
}

namespace {

struct ValueWords {
    std::array<uint16_t, 3> words{};
    size_t count = 0;
    std::span<const uint16_t> view() const { return std::span(words).first(count); }
};

ValueWords valueWords(const shell::LinkProtocols &protocols, const RegisterCode &code, uint32_t bits)
{
    const auto low = static_cast<uint16_t>(bits);
    const auto high = static_cast<uint16_t>(bits >> 16);
    if (code.width == ValueWidth::Word16)
        return {{code.swapped ? exchangeBytes(low) : low}, 1};
    // The three-register family takes the low word at both following registers. A float goes the
    // same way, so that the display, which reads the high word at the address and the low word two
    // on for every 32-bit format of that family, shows the number that was entered.
    if (UsesThreeRegisters(protocols, code.area))
        return {{high, low, low}, 3};
    return code.swapped ? ValueWords{{high, low}, 2} : ValueWords{{low, high}, 2};
}

} // namespace

bool WriteValue(registers::WordImage &image, const shell::LinkProtocols &protocols, const RegisterCode &code,
                int64_t address, uint32_t bits)
{
    return writeWords(image, code.area, address, valueWords(protocols, code, bits).view());
}

bool WriteValueToSend(registers::WordImage &image, const shell::LinkProtocols &protocols, const RegisterCode &code,
                      int64_t address, uint32_t bits)
{
    const ValueWords value = valueWords(protocols, code, bits);
    if (address < 0 || address >= registers::kWordsPerArea)
        return false;
    image.holdBlock(code.area, static_cast<int>(address), value.view());
    return writeWords(image, code.area, address, value.view());
}

std::optional<ValueDigits> ValueText(uint32_t bits, ValueWidth width, bool isSigned, int decimals)
{
    int64_t n = 0;
    switch (width) {
    case ValueWidth::Word16:
        n = isSigned ? static_cast<int16_t>(bits) : static_cast<uint16_t>(bits);
        break;
    case ValueWidth::Word32:
        // An unsigned value with the top bit set shows as the unsigned number it is.
        n = isSigned ? static_cast<int32_t>(bits) : static_cast<int64_t>(bits);
        break;
    case ValueWidth::Single: {
        // Signed or not, a float element shows its number, never its bit pattern.
        double x = std::bit_cast<float>(bits);
        for (int i = 0; i < decimals; ++i)
            x *= 10.0;
        const auto rounded = roundHalfEven(x);
        if (!rounded)
            return std::nullopt;
        n = *rounded;
        break;
    }
    }
    ValueDigits text;
    text.negative = n < 0;
    text.digits = std::to_string(n < 0 ? -n : n);
    return text;
}

uint32_t SingleBitsOfScaled(int64_t scaled, int decimals)
{
    double x = static_cast<double>(scaled);
    for (int i = 0; i < decimals; ++i)
        x /= 10.0;
    return std::bit_cast<uint32_t>(static_cast<float>(x));
}

} // namespace drawing
