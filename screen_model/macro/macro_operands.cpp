// Operands of the macro instructions: constants, registers of the word areas, bits, and the
// frames that carry changes of the PLC areas to the server.
#include "screen_model/macro/macro_run.h"

#include "shell/link_frames/frame_builder.h"

#include <array>
#include <vector>

namespace macro {

namespace {

// The bit area that bit code 4 addresses, by the PLC protocol of link 1.
constexpr std::array<uint8_t, 26> kSecondBitArea = {5, 5, 5, 5, 5, 5, 5, 5, 0, 3, 5, 3, 5,
                                                    2, 2, 2, 1, 4, 5, 5, 1, 5, 5, 5, 5, 0};

} // namespace

uint32_t MacroRun::areaValue(int area, int address, bool wide32) const
{
    return wide32 ? c_.words.read32(area, address) : c_.words.read(area, address);
}

uint32_t MacroRun::valueOf(uint8_t code, uint16_t value, bool wide32) const
{
    const int c = code & 7;
    return c == 0 ? value : areaValue(c - 1, value, wide32);
}

bool MacroRun::writeArea(int area, int address, uint32_t value, bool wide32, Changed mode)
{
    if (!wide32)
        value &= 0xFFFF;
    if (mode == Changed::Only && unchanged(areaValue(area, address, wide32) == value))
        return false;
    return wide32 ? c_.words.write32(area, address, value)
                  : c_.words.write(area, address, static_cast<uint16_t>(value));
}

void MacroRun::sendWords(int frameArea, int address, std::span<const uint16_t> words)
{
    if (!c_.host.linkSends())
        return;
    const link_frames::MsgRegisterBlock frame{static_cast<uint16_t>(frameArea), static_cast<uint16_t>(address),
                                              std::vector<uint16_t>(words.begin(), words.end())};
    if (auto bytes = link_frames::encode(frame))
        sendFrame(*bytes);
}

// Only the PLC areas reach the server: area 0 of link 1 and area 8 of link 2.
void MacroRun::sendRegister(int area, int address, bool wide32)
{
    if (area != kPlcArea && area != kLink2FirstArea)
        return;
    std::array<uint16_t, 2> words{};
    const size_t count = wide32 ? 2 : 1;
    c_.words.readBlock(area, address, std::span(words).first(count));
    sendWords(area, address, std::span<const uint16_t>(words).first(count));
}

std::optional<BitOperand> MacroRun::bitOperand(uint8_t code, uint16_t value) const
{
    const int c = code & 7;
    const int bit = code >> 4;
    if (c == 1 || c == 2)
        return BitOperand{true, c - 1, value, bit};
    int area = 0;
    if (c == 4) {
        if (c_.protocols.link1 >= kSecondBitArea.size())
            return std::nullopt;
        area = kSecondBitArea[c_.protocols.link1];
    } else if (c != 3) {
        return std::nullopt;
    }
    const int32_t index = shell::BitIndexInArea(
        shell::BitAddress(c_.protocols, static_cast<uint8_t>(area), value, static_cast<uint8_t>(bit)),
        static_cast<size_t>(c_.bits.perArea()));
    if (index < 0)
        return std::nullopt;
    return BitOperand{false, area, index, 0};
}

bool MacroRun::readBit(const BitOperand &bit) const
{
    if (bit.inWord)
        return ((c_.words.read(bit.area, bit.index) >> bit.bit) & 1) != 0;
    return c_.bits.read(bit.area, bit.index) != 0;
}

// Two characters per word, low byte first; (maxLength + 1) / 2 words are cleared first, so a
// text shorter than that ends in a 0 byte.
void MacroRun::writeText(int area, int address, std::string_view text, uint8_t maxLength)
{
    std::vector<uint16_t> words((static_cast<size_t>(maxLength) + 1) / 2);
    shell::StringToWords(words, text, 0, maxLength);
    for (size_t k = 0; k < words.size(); ++k)
        c_.words.write(area, address + static_cast<int>(k), words[k]);
}

} // namespace macro
