// The element table of the shown screen: one slot per element, each field an array over the slots.
#pragma once

#include "screen_model/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace screen_model {

inline constexpr int kSlotCount = 256;
// Ordinary elements fill 0..134; the list kinds start here.
inline constexpr int kFirstListSlot = 135;

template <typename T>
using PerSlot = std::array<T, kSlotCount>;

// The field comments give the general meaning; what a field holds for a kind is the business of
// that kind's reader and renderer.
struct ElementTable {
    PerSlot<uint8_t> Kind{};               // 0 = empty slot
    PerSlot<ShortString<50>> Text1{};      // language-1 text or packed hex parameters 1..50
    PerSlot<ShortString<50>> Text2{};      // language-2 text, register reference, parameters 51..100
    PerSlot<ShortString<20>> ShortText1{};
    PerSlot<ShortString<20>> ShortText2{};
    PerSlot<uint16_t> Left{};
    PerSlot<uint16_t> Top{};
    PerSlot<uint8_t> Hot{};                // written by the screen window and input panels only
    PerSlot<uint16_t> Width{};
    PerSlot<uint16_t> Height{};
    PerSlot<int32_t> BackColor{};
    PerSlot<int32_t> ForeColor{};
    PerSlot<uint16_t> Address{};
    PerSlot<uint8_t> AreaFormat{};         // high nibble area, low nibble bit or value format
    PerSlot<uint8_t> Opt1{};
    PerSlot<uint8_t> Opt2{};
    PerSlot<uint8_t> Opt3{};
    PerSlot<int32_t> Param1{};
    PerSlot<int32_t> Param2{};
    PerSlot<uint16_t> Param3{};
    PerSlot<uint16_t> Style{};             // level, alignment, font-size index, frame or mode
    PerSlot<uint16_t> Flags{};             // bit 0 "transparent" for most drawn kinds
    PerSlot<uint16_t> Param4{};
    PerSlot<uint8_t> Param5{};
};

// One element as a kind reader fills it, before it is stored into its slot.
struct ElementFields {
    uint8_t Kind = 0;
    ShortString<50> Text1;
    ShortString<50> Text2;
    ShortString<20> ShortText1;
    ShortString<20> ShortText2;
    uint16_t Left = 0;
    uint16_t Top = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
    uint16_t Address = 0;
    uint8_t AreaFormat = 0;
    uint8_t Opt1 = 0;
    uint8_t Opt2 = 0;
    uint8_t Opt3 = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    uint16_t Param3 = 0;
    uint16_t Style = 0;
    uint16_t Flags = 0;
    uint16_t Param4 = 0;
    uint8_t Param5 = 0;

    bool operator==(const ElementFields &) const = default;
};

// Every field except Hot, which belongs to the screen window.
ElementFields LoadSlot(const ElementTable &table, int slot);
void StoreSlot(ElementTable &table, int slot, const ElementFields &element);
// Slots first .. first + count - 1 of from into the same slots of to, every field except Hot.
void CopySlots(ElementTable &to, const ElementTable &from, int first, int count);

// Consecutive slots first .. first + count - 1.
struct SlotRun {
    int first = 0;
    int count = 0;
};

// The fields of some slots of a table, every field except Hot, in as many bytes as they hold:
// the numbers column by column, each text by its length. Put back, they leave those slots as
// CopySlots from the table would; the other slots are not touched.
class PackedSlots {
public:
    PackedSlots() = default;
    PackedSlots(const ElementTable &table, std::span<const SlotRun> runs);
    void put(ElementTable &table, std::span<const SlotRun> runs) const;
    size_t bytes() const { return numbers_.capacity() + texts_.capacity(); }

private:
    std::vector<uint8_t> numbers_;
    // Each text as its length byte and its characters, with room after the last for a copy of a
    // whole field.
    std::vector<char> texts_;
};

} // namespace screen_model
