/*
 * Turns the bytes of a macro file into a MacroSlot and finds the labels inside it. LoadMacro takes
 * the instruction count from the head, then readInstruction pulls one instruction after another
 * through a MacroReader, with FormatOf telling from the opcode which operands follow. Instructions
 * vary in length and carry no separator, so a wrong format for one opcode would misread what comes
 * after it. The finished list goes to the MacroSlot constructor, which indexes the labels in a
 * hash table that labelAt searches when a jump is taken.
 */
#include "screen_model/macro/macro_file.h"

#include <algorithm>

#include <optional>
#include <string_view>

namespace macro {

namespace {

constexpr size_t kCountOffset = 4;

// MacroCursor over the file: ReadMacroField answers nothing rather than read past the end.
class MacroReader {
public:
    explicit MacroReader(std::span<const uint8_t> file, size_t cursor) : file_(file), MacroCursor(cursor) {}

    // The unsigned little-endian value of the next n bytes (1..4).
    std::optional<uint32_t> ReadMacroField(size_t n)
    {
        // The cursor is compared first because the unsigned subtraction would wrap if it stood
        // past the end, as it does when LoadMacro starts at byte 16 of a 10-byte file.
        if (MacroCursor > file_.size() || file_.size() - MacroCursor < n)
            return std::nullopt;
        uint32_t value = 0;
        for (size_t k = 0; k < n; ++k)
            value |= static_cast<uint32_t>(file_[MacroCursor + k]) << (8 * k);
        MacroCursor += n;
        return value;
    }
    std::optional<uint8_t> u8() { return narrow<uint8_t>(ReadMacroField(1)); }
    std::optional<uint16_t> u16() { return narrow<uint16_t>(ReadMacroField(2)); }
    std::optional<std::span<const uint8_t>> bytes(size_t n)
    {
        if (MacroCursor > file_.size() || file_.size() - MacroCursor < n)
            return std::nullopt;
        const auto piece = file_.subspan(MacroCursor, n);
        MacroCursor += n;
        return piece;
    }

private:
    template <class T>
    static std::optional<T> narrow(std::optional<uint32_t> v)
    {
        return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
    }

    std::span<const uint8_t> file_;
    size_t MacroCursor;
};

// Reads one instruction; no value when the file ends inside it.
std::optional<Instruction> readInstruction(MacroReader &in)
{
    Instruction i;
    const auto op = in.u8();
    if (!op)
        return std::nullopt;
    i.Op = *op;
    const OperandFormat format = FormatOf(i.Op);
    if (format == OperandFormat::None)
        return i;
    const auto flags = in.u8();
    const auto code1 = in.u8();
    const auto value1 = in.u16();
    // This one test covers all three reads: a failed read leaves the cursor in place, so once one
    // of the single bytes is missing the two-byte value is missing too. The operand pairs below
    // rely on the same rule.
    if (!value1)
        return std::nullopt;
    i.OpFlags = *flags;
    i.Code1 = *code1;
    i.Value1 = *value1;
    if (format == OperandFormat::Text) {
        const auto length = in.u8();
        if (!length)
            return std::nullopt;
        // The cursor moves by the length given in the file, not by what OpText can hold, so the
        // next instruction is still found.
        const auto text = in.bytes(*length);
        if (!text)
            return std::nullopt;
        i.OpText.assign(std::string_view(reinterpret_cast<const char *>(text->data()), text->size()));
        return i;
    }
    if (format == OperandFormat::Three || format == OperandFormat::Two) {
        const auto code2 = in.u8();
        const auto value2 = in.u16();
        if (!value2)
            return std::nullopt;
        i.Code2 = *code2;
        i.Value2 = *value2;
    }
    if (format == OperandFormat::Three) {
        const auto code3 = in.u8();
        const auto value3 = in.u16();
        if (!value3)
            return std::nullopt;
        i.Code3 = *code3;
        i.Value3 = *value3;
    }
    return i;
}

} // namespace

OperandFormat FormatOf(uint8_t op)
{
    switch (op) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 12: case 13: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
    case 37: case 47:
        return OperandFormat::Three;
    case 11: case 23: case 24: case 35: case 36: case 44: case 45: case 46: case 48:
        return OperandFormat::Two;
    case 25: case 26: case 27: case 30: case 31: case 32: case 33: case 38: case 39: case 43:
        return OperandFormat::One;
    case 14:
        return OperandFormat::Text;
    default:
        return OperandFormat::None;
    }
}

namespace {

size_t labelHash(uint16_t label, size_t tableSize)
{
    // The mask works as a modulo only while tableSize is a power of two. Label 1 lands on 40503 &
    // 2047 = 1591.
    return (static_cast<size_t>(label) * 40503u) & (tableSize - 1);
}

} // namespace

MacroSlot::MacroSlot(std::vector<Instruction> instructions) : instructions_(std::move(instructions))
{
    // Only the slot's first kSlotCapacity instructions are ever loaded; a longer list from a
    // caller keeps its labels past that unfound rather than overfilling the table.
    const size_t indexed = std::min(instructions_.size(), kSlotCapacity);
    for (size_t k = 0; k < indexed; ++k) {
        const Instruction &i = instructions_[k];
        if (i.Op != kLabelOp)
            continue;
        if (labels_.empty())
            labels_.resize(kLabelTableSize);
        // A taken entry sends the search to the next one, wrapping at the end of the table, until
        // it meets the same label or a free entry.
        size_t h = labelHash(i.Value1, kLabelTableSize);
        while (labels_[h].at != 0 && labels_[h].label != i.Value1)
            h = (h + 1) & (kLabelTableSize - 1);
        // The first of two equal labels wins.
        if (labels_[h].at == 0)
            labels_[h] = {i.Value1, static_cast<uint16_t>(k + 1)};
    }
}

size_t MacroSlot::labelAt(uint16_t label) const
{
    if (labels_.empty())
        return size();
    // The search ends because at most 513 of the 2048 entries are in use, so a free one is always
    // reached. The size() returned then makes runSlot's loop stop.
    for (size_t h = labelHash(label, kLabelTableSize);; h = (h + 1) & (kLabelTableSize - 1)) {
        const LabelEntry &entry = labels_[h];
        if (entry.at == 0)
            return size();
        if (entry.label == label)
            return entry.at - 1u;
    }
}

LoadResult LoadMacro(std::span<const uint8_t> file, MacroSlot &slot)
{
    // Cleared before any check, so a failed load leaves an empty slot rather than the previous
    // macro.
    slot.clear();
    if (file.size() > kMacroFileBufferSize)
        return {0, LoadIssue::FileTooLarge};
    MacroReader head(file, kCountOffset);
    const auto count = head.u16();
    if (!count)
        return {0, LoadIssue::HeadTooShort};
    const size_t declared = *count;
    if (declared == 0)
        return {};
    LoadIssue issue = declared > kSlotCapacity ? LoadIssue::CountAboveSlot : LoadIssue::None;
    const size_t wanted = declared > kSlotCapacity ? kSlotCapacity : declared;
    MacroReader in(file, kHeadSize);
    std::vector<Instruction> instructions;
    instructions.reserve(wanted);
    while (instructions.size() < wanted) {
        auto instruction = readInstruction(in);
        if (!instruction) {
            // Replaces CountAboveSlot if that was set: a file that declares 600 instructions but
            // holds 100 whole ones reports Truncated with a count of 100.
            issue = LoadIssue::Truncated;
            break;
        }
        instructions.push_back(std::move(*instruction));
    }
    slot = MacroSlot(std::move(instructions));
    return {static_cast<uint16_t>(slot.size()), issue};
}

} // namespace macro
