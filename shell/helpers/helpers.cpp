/*
 * Converts between text, numbers and PLC registers by plain calculation on the arguments. Input
 * that does not fit gets a fixed answer, such as 0 for a bad hexadecimal field or an untouched
 * register area for a negative address. StringToWords and WordsToString must agree on the byte
 * order and on a zero byte as the end of a string, just as the two mask routines must agree that A
 * is bit 0.
 */
#include "shell/helpers/helpers.h"

#include <algorithm>

namespace shell {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int32_t HexFieldToInt(std::string_view text, int from, int count)
{
    if (count <= 0)
        return 0;
    // A position below 1 counts as 1. The field may run past the end of the text: "1F" from
    // position 2 with count 5 reads just "F" and gives 15.
    const size_t start = static_cast<size_t>(std::max(from, 1) - 1);
    if (start >= text.size())
        return 0;
    const std::string_view field = text.substr(start, static_cast<size_t>(count));
    uint32_t value = 0;
    int significant = 0;
    for (char c : field) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return 0;
        // Leading zeros are not counted, so "000000012" gives 18 although it has nine digits. With
        // at most eight counted digits the shift below loses no set bits.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return 0;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

std::string PadTwoDigits(std::string_view text)
{
    if (text.size() == 2)
        return std::string(text);
    return "0" + std::string(text);
}

std::string PadZeros(std::string_view text, uint8_t width)
{
    // "-5" at width 3 becomes "005"; a text already longer than the width is returned uncut.
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    std::string result(text);
    if (result.size() < width)
        result.insert(0, width - result.size(), '0');
    return result;
}

std::string MaskToLetters(uint32_t mask)
{
    std::string letters;
    for (int bit = 0; bit < 26; ++bit) {
        if (mask & (1u << bit))
            letters += static_cast<char>('A' + bit);
    }
    return letters;
}

uint32_t LettersToMask(std::string_view text)
{
    uint32_t mask = 0;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            mask |= 1u << (c - 'A');
        else if (c >= 'a' && c <= 'z')
            mask |= 1u << (c - 'a');
    }
    return mask;
}

int32_t BitAddress(const LinkProtocols &protocols, uint8_t areaByte, int32_t address, uint8_t bit)
{
    const uint8_t protocol = (areaByte & 0x08) ? protocols.link2 : protocols.link1;
    const int area = areaByte & 7;
    int factor = 0;
    int lastArea = -1;
    switch (protocol) {
    case 9:  // Omron C/CPM
    case 17: // LG Master-K80/120
        factor = 16;
        lastArea = 1;
        break;
    case 10: // Omron CP/CS/CJ
    case 19: // Panasonic FP
        factor = 16;
        lastArea = 2;
        break;
    case 11: // Siemens S7-300
        factor = 8;
        lastArea = 2;
        break;
    case 12: // Siemens S7-200
        factor = 8;
        lastArea = 4;
        break;
    default:
        return address;
    }
    // Beyond the last area that is addressed by word and bit, the address is returned as it came
    // and the bit is ignored.
    if (area > lastArea)
        return address;
    // Worked in 64 bits so that the range test sees the true product. Word 5, bit 3 gives 83 with
    // factor 16 and 43 with factor 8.
    const int64_t index = static_cast<int64_t>(address) * factor + bit;
    // An address from outside can make the product overflow; such an index lies outside any area.
    if (index > INT32_MAX || index < INT32_MIN)
        return -1;
    return static_cast<int32_t>(index);
}

void StringToWords(std::span<uint16_t> area, std::string_view text, int32_t address, uint8_t maxLength)
{
    if (address < 0)
        return;
    const auto base = static_cast<size_t>(address);
    auto store = [&](size_t offset, uint16_t value) {
        if (base + offset < area.size())
            area[base + offset] = value;
    };
    const size_t words = (static_cast<size_t>(maxLength) + 1) / 2;
    // Cleared first, so that a shorter string leaves no characters of a longer one behind it:
    // "ABC" with maxLength 4 ends as 0x4241, 0x0043.
    for (size_t k = 0; k < words; ++k)
        store(k, 0);
    const size_t n = std::min(text.size(), static_cast<size_t>(maxLength));
    for (size_t k = 0; k < n / 2; ++k) {
        // Without the cast to uint8_t, a character above 0x7F would be negative where char is
        // signed, and its sign bits would spoil the other half of the word.
        const auto low = static_cast<uint8_t>(text[2 * k]);
        const auto high = static_cast<uint8_t>(text[2 * k + 1]);
        store(k, static_cast<uint16_t>(low | (high << 8)));
    }
    if (n % 2 == 1)
        store(n / 2, static_cast<uint8_t>(text[n - 1]));
}

std::string WordsToString(std::span<const uint16_t> area, int32_t address, uint8_t maxLength)
{
    std::string text;
    if (maxLength == 0 || address < 0)
        return text;
    const auto base = static_cast<size_t>(address);
    const size_t words = (static_cast<size_t>(maxLength) + 1) / 2;
    for (size_t k = 0; k < words && base + k < area.size(); ++k) {
        const uint16_t word = area[base + k];
        if ((word & 0xFF) == 0)
            break;
        text += static_cast<char>(word & 0xFF);
        if (word < 256)
            break;
        text += static_cast<char>(word >> 8);
    }
    return text;
}

} // namespace shell
