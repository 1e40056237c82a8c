// How an element's register code reads and writes its value: the area and format packed in
// AreaFormat, the word orders of the 16-bit, 32-bit and float formats, and the PLC family that keeps
// a 32-bit value in three registers.
#pragma once

#include "shell/helpers/helpers.h"

#include <cstdint>
#include <optional>
#include <string>

namespace registers {
class WordImage;
}

namespace drawing {

enum class ValueWidth { Word16 = 0, Word32 = 1, Single = 2 };

// AreaFormat: bits 4-7 the word area, bits 0-3 the format 0..5; width = format mod 3 and the
// formats 3..5 exchange bytes (16 bits) or words (32 bits).
struct RegisterCode {
    int area = 0;
    int format = 0;
    ValueWidth width = ValueWidth::Word16;
    bool swapped = false;
};
RegisterCode DecodeRegisterCode(uint8_t areaFormat);

// The PLC protocol whose 32-bit values lie as high word at the address and low word two on.
inline constexpr uint8_t kThreeRegisterProtocol = 12;
// Areas 0..7 belong to link 1, 8..15 to link 2.
bool UsesThreeRegisters(const shell::LinkProtocols &protocols, int area);

// The raw 32 bits of the value at address (a 16-bit value in the low half). Registers outside the
// image read as 0.
uint32_t ReadValue(const registers::WordImage &image, const shell::LinkProtocols &protocols,
                   const RegisterCode &code, int64_t address);

// Stores the bits of a 16-bit or 32-bit value in the code's word order, as one block, so that a
// value reaching past the end of the area writes nothing. False when refused. What it stores,
// ReadValue reads back, floats of the three-register family included.
bool WriteValue(registers::WordImage &image, const shell::LinkProtocols &protocols, const RegisterCode &code,
                int64_t address, uint32_t bits);
// The same, for a value the link is to carry to the PLC: the registers are held against blocks the
// link read before the PLC had them (WordImage::holdBlock), from before they are stored on.
bool WriteValueToSend(registers::WordImage &image, const shell::LinkProtocols &protocols, const RegisterCode &code,
                      int64_t address, uint32_t bits);

// A value as its unsigned digits and a sign, before decimals and digit counts are applied. A
// float is scaled by 10 once per decimal and rounded half to even by its magnitude. No value
// when a float has no integer near it (not a number, infinite, beyond 64 bits).
struct ValueDigits {
    std::string digits;
    bool negative = false;
    friend bool operator==(const ValueDigits &, const ValueDigits &) = default;
};
std::optional<ValueDigits> ValueText(uint32_t bits, ValueWidth width, bool isSigned, int decimals);

// The bits a float element stores for an entry scaled by 10^decimals.
uint32_t SingleBitsOfScaled(int64_t scaled, int decimals);

} // namespace drawing
