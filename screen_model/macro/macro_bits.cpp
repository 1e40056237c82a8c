// The bit operations: jumps on a bit (23, 24) and set, reset and toggle (30..32).
#include "screen_model/macro/macro_run.h"

#include "shell/link_frames/frame_builder.h"

#include <array>

namespace macro {

void MacroRun::bitJump(const Instruction &i, int slot)
{
    const auto bit = bitOperand(i.Code1, i.Value1);
    if (!bit)
        return;
    const bool set = readBit(*bit);
    // Operation 23 jumps on a set bit, 24 on a clear one. A jump leaves MacroPC on the label, and
    // runSlot then steps past it.
    if (set == (i.Op == 23))
        jumpTo(slot, i.Value2);
}

void MacroRun::changeBit(const Instruction &i)
{
    const auto bit = bitOperand(i.Code1, i.Value1);
    if (!bit)
        return;
    const bool old = readBit(*bit);
    const bool value = i.Op == 30 ? true : i.Op == 31 ? false : !old;
    if (unchanged(value == old))
        return;
    // A bit inside a word is changed by rewriting the whole word, so its other bits keep their
    // values: setting bit 3 of 0x0001 uses mask 0x0008 and writes 0x0009.
    if (bit->inWord) {
        const auto mask = static_cast<uint16_t>(1u << bit->bit);
        const uint16_t before = c_.words.read(bit->area, bit->index);
        const auto word = static_cast<uint16_t>(value ? before | mask : before & ~mask);
        if (c_.words.write(bit->area, bit->index, word) && bit->area == kPlcArea)
            sendWords(kPlcArea, bit->index, std::array<uint16_t, 1>{word});
        return;
    }
    // The write comes first in the condition, so the bit image is updated even when the area or
    // the link rules out a frame.
    if (!c_.bits.write(bit->area, bit->index, value ? 1 : 0) || bit->area != kPlcArea || !c_.host.linkSends())
        return;
    const link_frames::MsgBitBlock frame{kPlcArea, static_cast<uint16_t>(bit->index), {static_cast<uint16_t>(value)}};
    if (auto bytes = link_frames::encode(frame))
        sendFrame(*bytes);
}

} // namespace macro
