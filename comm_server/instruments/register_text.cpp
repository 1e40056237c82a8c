/*
 * Packs text into registers and unpacks it again, low byte first. With n = 4, "ABC" is stored as
 * 0x4241, 0x0043 and reads back as "ABC", ended by the zero high byte.
 */
#include "comm_server/instruments/register_text.h"

#include <algorithm>
#include <vector>

namespace merlo {

void PutRegisterText(registers::WordImage &words, std::string_view text, int address, int n)
{
    if (n <= 0)
        return;
    std::vector<uint16_t> field(static_cast<std::size_t>((n + 1) / 2), 0);
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < length; ++i) {
        // Without the step through uint8_t, a negative char would be sign-extended and its set
        // bits would spill into the neighbouring character.
        const auto byte = static_cast<uint16_t>(static_cast<uint8_t>(text[i]));
        field[i / 2] = static_cast<uint16_t>(field[i / 2] | (i % 2 == 0 ? byte : byte << 8));
    }
    // One block, so that a client reading the field meanwhile never sees half of a text.
    words.writeBlock(kMeterArea, address, field);
}

std::string GetRegisterText(const registers::WordImage &words, int address, int n)
{
    std::string text;
    if (n <= 0)
        return text;
    std::vector<uint16_t> field(static_cast<std::size_t>((n + 1) / 2), 0);
    words.readBlock(kMeterArea, address, field);
    // A text that fills its field has no zero byte; the word count ends it.
    for (uint16_t word : field) {
        const auto low = static_cast<char>(word & 0xFF);
        if (low == 0)
            break;
        text += low;
        const auto high = static_cast<char>(word >> 8);
        if (high == 0)
            break;
        text += high;
    }
    return text;
}

} // namespace merlo
