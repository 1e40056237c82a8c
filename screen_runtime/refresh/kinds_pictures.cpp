// Pass steps of the bars, pictures, animations, shapes, the notepad, the alarm line, the arc gauge
// and the sound: kinds 5, 6, 16, 18-24, 26, 28 and 43-45.
#include "screen_model/element_kinds.h"
#include "screen_runtime/refresh/pass_kinds.h"

namespace screen_refresh {

namespace {

using namespace screen_model;

// One more pass on a counter kept in an element field, which a project can leave at any value:
// true, and the counter back at 0, when it reaches the limit. Counted in 64 bits, since a counter
// at the top of the int32 range, or a limit at its bottom, would overflow a plain increment.
bool countPass(int32_t &count, int32_t limit)
{
    if (static_cast<int64_t>(count) + 1 >= limit) {
        count = 0;
        return true;
    }
    ++count;
    return false;
}

// Pictures and shapes key on two values, each compared on its own 16 bits.
void renderOnPairChange(SlotPass &p, uint32_t lo, uint32_t hi)
{
    const auto stored = static_cast<uint32_t>(p.ctl.Tag);
    const bool changed = (lo & 0xFFFFu) != (stored & 0xFFFFu) || (hi & 0xFFFFu) != (stored >> 16);
    p.ctl.Tag = static_cast<int32_t>(lo + hi * 65536u);
    if (changed)
        p.render();
}

} // namespace

void VirgateStep(SlotPass &p)
{
    const size_t s = at(p);
    const int c = p.e.AreaFormat[s] >> 4;
    const int width = p.e.AreaFormat[s] & 15;
    const int32_t controlBit = p.e.Opt1[s] != 0 ? p.e.Param1[s] : p.e.Param3[s];
    p.entry(0, c, p.e.Address[s], width + 1);
    if (p.e.Opt3[s] != 0)
        p.entry(0, c, p.e.Flags[s], width + 1);
    if (p.e.Opt1[s] != 0)
        p.entry(0, c, p.e.Param3[s], width + 1);
    if (p.e.Opt2[s] != 0) {
        p.entry(1, 0, controlBit, 1);
        p.show(p.B(0, controlBit) == 1);
    }
    // Bars follow every change of their limits too, so they are drawn in every shown pass.
    if (p.ctl.visible)
        p.render();
}

void BmpStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = (p.e.Style[s] >> 4) & 0xFF;
    const uint16_t address = p.e.Address[s];
    p.entry(0, a, address, 1);
    if (p.e.Opt1[s] != 0)
        p.entry(0, a, p.e.Param1[s], 1);
    if (p.e.Opt2[s] != 0)
        p.entry(0, a, p.e.Param2[s], 1);
    const bool byBit = bitOf(p.e.Flags[s], 4);
    if (byBit)
        p.entry(1, 0, p.e.Param3[s], 1);

    const uint32_t base = p.W(a, address) + (p.e.Opt1[s] != 0 ? p.W(a, p.e.Param1[s]) : 0u);
    const uint32_t hi = p.e.Opt2[s] != 0 ? base + p.W(a, p.e.Param2[s]) : 0u;
    const uint32_t lo = base + (byBit && p.B(0, p.e.Param3[s]) == 1 ? 1u : 0u);
    renderOnPairChange(p, lo, hi);
}

void FlowBlockStep(SlotPass &p)
{
    const size_t s = at(p);
    const int32_t bit = ElementBit(p);
    if (p.e.Opt2[s] != 0)
        VisibilityBit(p);
    // Param1 counts passes, Param2 steps through the three phases of the flow.
    if (p.counting && bit != 0 && countPass(p.e.Param1[s], p.e.Param5[s]))
        countPass(p.e.Param2[s], 3);
    if (p.changeKey(p.e.Param2[s]))
        p.render();
}

void GifStep(SlotPass &p)
{
    const size_t s = at(p);
    if (p.e.Opt1[s] != 0) {
        const int32_t bit = ElementBit(p);
        if (p.changeKey(bit))
            p.sink.RunGif(p.slot, bit != 0);
    }
    if (p.e.Opt2[s] != 0)
        VisibilityBit(p);
}

void MemoStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.Flags[s] >> 4;
    if (bitOf(p.e.Flags[s], 2))
        p.show(static_cast<int16_t>(p.W(a, p.e.Address[s])) == static_cast<int>(p.e.AreaFormat[s]));
    if (p.ctl.visible)
        p.sink.RefreshNotepad(p.slot);
}

void ShapeStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = (p.e.Flags[s] >> 4) & 0xFF;
    if (p.e.Opt1[s] != 0)
        p.entry(0, a, p.e.Param1[s], 1);
    if (p.e.Opt2[s] != 0)
        p.entry(0, a, p.e.Param2[s], 1);
    if (p.e.Opt3[s] != 0)
        p.entry(1, 0, p.e.Address[s], 1);

    const uint32_t w = p.e.Opt1[s] != 0 ? p.W(a, p.e.Param1[s]) : 0u;
    const uint32_t hi = p.e.Opt2[s] != 0 ? w + p.W(a, p.e.Param2[s]) : 0u;
    const uint32_t lo = w + (p.e.Opt3[s] != 0 && p.B(0, p.e.Address[s]) == 1 ? 1u : 0u);
    renderOnPairChange(p, lo, hi);
}

void AlarmMessageStep(SlotPass &p)
{
    const size_t s = at(p);
    // The line moves every fifth pass; a pass that rebuilds the scheme is always one of them.
    if (++p.e.Param5[s] <= 4 && !p.pending)
        return;
    p.e.Param5[s] = 0;
    if (p.e.Opt3[s] == 0) {
        p.render();
        return;
    }
    const bool shown = p.e.Flags[s] != 0 ? p.newestAlarm() >= 1 : ElementBit(p) != 0;
    p.show(shown);
    if (shown)
        p.render();
}

void FanStep(SlotPass &p)
{
    const size_t s = at(p);
    const int c = p.e.AreaFormat[s] >> 4;
    const int width = p.e.AreaFormat[s] & 15;
    p.entry(0, c, p.e.Address[s], width + 1);
    if (p.e.Opt3[s] != 0)
        p.entry(0, c, low16(p.e.Param2[s]), width + 1);
    if (p.e.Opt2[s] != 0)
        p.entry(0, c, low16(p.e.Param1[s]), width + 1);
    p.render();
}

void SoundStep(SlotPass &p)
{
    const size_t s = at(p);
    auto &armed = p.e.Opt1[s];
    auto &due = p.e.Opt2[s];
    if (ElementBit(p) == 0) {
        armed = 0;
        return;
    }
    if (armed == 0) {
        armed = 1;
        due = 1;
    }
    // With repeat on, the sound comes again every Style passes while the bit stays set.
    if (p.e.Opt3[s] != 0 && countPass(p.e.Param1[s], p.e.Style[s]))
        due = 1;
    if (due != 0) {
        due = 0;
        p.sink.PlaySound(p.e.Param4[s]);
    }
}

} // namespace screen_refresh
