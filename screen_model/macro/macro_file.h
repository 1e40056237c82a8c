// The macro files of a project and their instructions: Initial.bin in slot 0, Clock.bin in slot 1,
// "Sub-macro #n.bin" in slot n + 1.
#pragma once

#include "screen_model/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace macro {

inline constexpr int kMacroSlotCount = 18;
inline constexpr size_t kSlotCapacity = 513;                    // instructions per slot
inline constexpr size_t kMacroFileBufferSize = 1024 * 1024;     // MacroFileBuffer
inline constexpr size_t kHeadSize = 16;                         // the instructions start here
inline constexpr size_t kTextCapacity = 50;                     // OpText of operation 14

struct Instruction {
    uint8_t Op = 0;
    uint8_t OpFlags = 0;
    uint8_t Code1 = 0;
    uint16_t Value1 = 0;
    uint8_t Code2 = 0;
    uint16_t Value2 = 0;
    uint8_t Code3 = 0;
    uint16_t Value3 = 0;
    screen_model::ShortString<kTextCapacity> OpText;
};

inline constexpr uint8_t kLabelOp = 26;

// The instructions of one slot; its size is the slot's MacroCount, at most kSlotCapacity. The
// slot knows where each of its labels stands, so that a jump costs the same in a full slot as in
// a short one: a loop of jumps runs through the whole instruction budget in milliseconds.
class MacroSlot {
public:
    MacroSlot() = default;
    // A slot is its instructions: a vector or a list of them makes one.
    MacroSlot(std::vector<Instruction> instructions);
    MacroSlot(std::initializer_list<Instruction> instructions) : MacroSlot(std::vector<Instruction>(instructions)) {}
    explicit MacroSlot(size_t count) : MacroSlot(std::vector<Instruction>(count)) {}

    size_t size() const { return instructions_.size(); }
    bool empty() const { return instructions_.empty(); }
    const Instruction &operator[](size_t k) const { return instructions_[k]; }
    std::vector<Instruction>::const_iterator begin() const { return instructions_.begin(); }
    std::vector<Instruction>::const_iterator end() const { return instructions_.end(); }
    void clear() { *this = MacroSlot(); }

    // Where the first label of that number stands, or size() when the slot has none.
    size_t labelAt(uint16_t label) const;

private:
    // Open addressing over more than twice the slot's capacity: never full, and a probe is short.
    static constexpr size_t kLabelTableSize = 2048;
    static_assert(kLabelTableSize >= 2 * kSlotCapacity);
    struct LabelEntry {
        uint16_t label = 0;
        uint16_t at = 0;   // index + 1; 0 is a free entry
    };

    std::vector<Instruction> instructions_;
    std::vector<LabelEntry> labels_;   // empty while the slot has no label
};

using MacroSlots = std::array<MacroSlot, kMacroSlotCount>;

enum class OperandFormat : uint8_t { Three, Two, One, Text, None };

// Which operand bytes follow the opcode byte; codes without an operation carry none.
OperandFormat FormatOf(uint8_t op);

// What the file held beyond what fits; the slot keeps what could be read.
enum class LoadIssue : uint8_t {
    None,
    HeadTooShort,     // shorter than the count field: nothing loaded
    FileTooLarge,     // larger than the macro buffer: nothing loaded
    CountAboveSlot,   // more instructions declared than a slot holds: the first 513 kept
    Truncated,        // the declared instructions run past the end: the whole ones kept
};

struct LoadResult {
    uint16_t count = 0;   // the slot's MacroCount
    LoadIssue issue = LoadIssue::None;
};

// Parses one macro file into a slot. The count field at bytes 4..5 is trusted only as far as the
// file and the slot reach: nothing is read past the file and nothing stored past the slot.
LoadResult LoadMacro(std::span<const uint8_t> file, MacroSlot &slot);

} // namespace macro
