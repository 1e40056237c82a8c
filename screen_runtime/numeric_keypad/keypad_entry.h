// What the numeric keypad does with an element's registers, apart from its buttons: the current
// value as text, the permitted range, the check of an entry and its store into the word image.
#pragma once

#include "shell/helpers/helpers.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace registers {
class WordImage;
}

namespace numeric_keypad {

// The fields of a numeric element the keypad reads.
struct KeypadElement {
    uint8_t areaFormat = 0;
    uint16_t address = 0;
    bool isSigned = false;        // Opt2
    bool maxFromRegister = false; // Opt3: Param1 is the register of the maximum
    bool minFromRegister = false; // Flags bit 2: Param2 is the register of the minimum
    bool masked = false;          // Flags bit 3
    int32_t param1 = 0;           // maximum or its register
    int32_t param2 = 0;           // minimum or its register
    int decimals = 0;             // Param3 bits 0-7
};

struct Limits {
    int32_t min = 0;
    int32_t max = 0;
};

// The element's value in the word image as the text the entry starts with.
std::string CurrentValueText(const registers::WordImage &image, const shell::LinkProtocols &protocols,
                             const KeypadElement &element);

Limits ReadLimits(const registers::WordImage &image, const KeypadElement &element);
// "min~max", each with the element's decimals.
std::string RangeText(const Limits &limits, int decimals);

// The entry as shown: stars in place of a masked entry's characters.
std::string ShownEntry(std::string_view entry, bool masked);

enum class EntryVerdict { Accepted, OutOfRange, NotANumber };
struct EntryResult {
    EntryVerdict verdict = EntryVerdict::NotANumber;
    int32_t value = 0;
};

// The entry is taken in 64 bits and checked against the range, and against what a 16-bit format
// can hold, before it is narrowed, so that a long entry never wraps into the range. An entry
// without digits is no number, with decimals or without.
EntryResult EvaluateEntry(std::string_view entry, const KeypadElement &element, const Limits &limits);

// Stores an accepted value in the element's format; false when it would reach past the area.
bool StoreEntry(registers::WordImage &image, const shell::LinkProtocols &protocols, const KeypadElement &element,
                int32_t value);

} // namespace numeric_keypad
