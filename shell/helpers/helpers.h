// The small routines the whole system shares: packed hexadecimal fields, PLC bit addresses,
// strings in registers, letter masks and zero padding. No state, no Qt, no program globals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// The value of one hexadecimal digit, either case; -1 for any other character.
int HexDigitValue(char c);

// Reads count characters from the 1-based position from as a hexadecimal number. Any non-digit,
// an empty field or more than eight significant digits give 0; eight digits give the full 32-bit
// pattern, so "FFFFFFFF" is -1.
int32_t HexFieldToInt(std::string_view text, int from, int count);

// "5" -> "05", "12" -> "12", "123" -> "0123": a zero goes in front unless there are exactly two.
std::string PadTwoDigits(std::string_view text);

// Drops one leading "-", then pads with zeros on the left to the width.
std::string PadZeros(std::string_view text, uint8_t width);

// Bits 0..25 as the letters A..Z, in bit order; higher bits are ignored.
std::string MaskToLetters(uint32_t mask);
// Bit n is set when "A"+n or "a"+n occurs anywhere in the text.
uint32_t LettersToMask(std::string_view text);

// Every colour taken from the project passes through here before it is drawn with, so that a
// different colour mapping is one change. Project colours are 0x00BBGGRR.
constexpr uint32_t ProjectColor(uint32_t value) { return value; }

// The PLC protocols of the two links, header bytes 12 and 59 of the project.
struct LinkProtocols {
    uint8_t link1 = 0;
    uint8_t link2 = 0;
};

// The area code of an AreaFormat's high nibble names a word area for 0 and 1 (link 1) and for 8
// and 9 (link 2); the other codes name bit area code - 2. Bit 3 picks the link, so the low three
// bits alone decide: for a nibble, (code & 7) <= 1 is exactly the codes 0, 1, 8 and 9.
constexpr bool IsWordCode(int code) { return (code & 7) <= 1; }

// The index within a bit area of a PLC word and bit. Bit 3 of the area byte picks link 2; for the
// PLC families that address bits by word and bit the result is word x 16 (or x 8) + bit, for all
// others the address itself. The result is not range-checked: see BitIndexInArea.
int32_t BitAddress(const LinkProtocols &protocols, uint8_t areaByte, int32_t address, uint8_t bit);

// A bit index that is usable in an area of that size, or -1 when it lies outside.
constexpr int32_t BitIndexInArea(int32_t index, size_t areaSize)
{
    return index >= 0 && static_cast<size_t>(index) < areaSize ? index : -1;
}

// Stores a string in registers, two characters per word, low byte first, after clearing
// (maxLength + 1) / 2 words from the address. Words past the end of the area are never written.
void StringToWords(std::span<uint16_t> area, std::string_view text, int32_t address, uint8_t maxLength);

// Reads a string back: it ends at the first zero byte or after (maxLength + 1) / 2 words, so an odd
// maximum may give one character more. Words past the end of the area end the string.
std::string WordsToString(std::span<const uint16_t> area, int32_t address, uint8_t maxLength);

} // namespace shell
