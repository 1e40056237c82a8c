// Pass steps of the kinds that show a register value or a text: 1-3, 7-11, 31, 32, 34, 36, 37,
// 39-42 and 46.
#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/value_formats.h"
#include "screen_runtime/refresh/pass_kinds.h"
#include "shell/helpers/helpers.h"

namespace screen_refresh {

namespace {

using namespace screen_model;

// A value of one register, or of two with the high word second.
uint32_t wordOrPair(const SlotPass &p, int area, int64_t address, bool pair)
{
    const WordSpan words = p.span(area, address, pair ? 2 : 1);
    return pair ? words[0] + words[1] * 65536u : words[0];
}

void renderOnChange(SlotPass &p, uint32_t key)
{
    if (p.changeKey(static_cast<int32_t>(key)))
        p.render();
}

// The string of up to maxLength characters stored two per word from the address, made from its
// words only when they changed.
bool changeWordsText(SlotPass &p, int area, int64_t address, uint8_t maxLength)
{
    std::array<uint16_t, 128> buffer;
    const std::span<const uint16_t> words = p.span(area, address, (maxLength + 1u) / 2).copy(buffer);
    return p.changeText(TextFrom::Words, maxLength, words, [&] { return shell::WordsToString(words, 0, maxLength); });
}

// The short date or long time text, made from the pass's second only when it differs from the
// second the hint was made from.
void renderOnNewClockText(SlotPass &p, TextFrom from)
{
    const auto second = static_cast<uint64_t>(p.clockSecond());
    const std::array<uint16_t, 4> source{static_cast<uint16_t>(second), static_cast<uint16_t>(second >> 16),
                                         static_cast<uint16_t>(second >> 32), static_cast<uint16_t>(second >> 48)};
    if (p.changeText(from, 0, source, [&] { return from == TextFrom::Date ? p.dateText() : p.timeText(); }))
        p.render();
}

// Kinds 39 to 42 can be bound to a control bit of bit area 0. The bit is converted for the
// link's protocol, and the scheme entry must name the same converted bit, or the server polls
// one bit while the element tests another.
int32_t controlBitIndex(const SlotPass &p) { return p.bitIndex(0, p.e.Param4[at(p)], 0); }

bool controlBitAllows(const SlotPass &p, bool bound)
{
    if (!bound || p.e.Param5[at(p)] != 1)
        return true;
    return p.B(0, controlBitIndex(p)) == 1;
}

} // namespace

void TextStep(SlotPass &p)
{
    const size_t s = at(p);
    if (p.e.Opt2[s] == 0 && p.e.Opt3[s] == 0)
        return;
    renderOnChange(p, static_cast<uint32_t>(ElementBit(p)));
}

void RegisterStep(SlotPass &p)
{
    const size_t s = at(p);
    const drawing::RegisterCode code = drawing::DecodeRegisterCode(p.e.AreaFormat[s]);
    const int c = code.area;
    const int words = static_cast<int>(code.width) + 1;   // a float is read as 32 bits
    const uint16_t address = p.e.Address[s];

    p.entry(0, c, address, words);
    if (code.width != drawing::ValueWidth::Word16 && drawing::UsesThreeRegisters(p.protocols(), c))
        p.entry(0, c, address + 2, 2);
    if (bitOf(p.e.Flags[s], 2))
        p.entry(0, c, low16(p.e.Param2[s]), words);
    if (p.e.Opt3[s] != 0)
        p.entry(0, c, low16(p.e.Param1[s]), words);
    ConditionEntry(p);
    if (!ConditionAllowsValue(p))
        return;
    // The numeric keypad stores through drawing::WriteValue: one read keeps both word orders alike.
    renderOnChange(p, drawing::ReadValue(p.words(), p.protocols(), code, address));
}

void LampStep(SlotPass &p)
{
    const size_t s = at(p);
    const int n = (p.e.Param5[s] >> 4) + 1;
    const int c = p.e.AreaFormat[s] >> 4;
    const int b = p.e.AreaFormat[s] & 15;
    const uint16_t address = p.e.Address[s];
    uint32_t value = 0;
    if (n == 1) {
        value = static_cast<uint32_t>(ElementBit(p));
    } else if (shell::IsWordCode(c)) {
        p.entry(0, c, address, 1);
        const uint32_t word = p.W(c, address);
        for (int k = 0; k < n; ++k)
            value += word & (1u << (b + k));
        value >>= b;
    } else {
        const int area = c - 2;
        const int32_t index = p.bitIndex(area, address, b);
        p.entry(1, area, index, n);
        for (int k = 0; k < n; ++k) {
            if (p.B(area, static_cast<int64_t>(index) + k) != 0)
                value += 1u << k;
        }
    }
    if (bitOf(p.e.Param5[s], 3))
        VisibilityBit(p);
    // Blinking: the lamp shows off for Param4 passes, then on for Param4 passes.
    if (p.counting && p.e.Opt3[s] != 0 && value > 0) {
        if (++p.e.Param3[s] >= p.e.Param4[s]) {
            p.e.Param3[s] = 0;
            p.e.Opt1[s] = p.e.Opt1[s] == 1 ? 0 : 1;
        }
    }
    if (p.e.Opt1[s] == 1)
        value = 0;
    renderOnChange(p, value);
}

void DTextStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = (p.e.Flags[s] >> 2) & 0xFF;
    p.entry(0, a, p.e.Address[s], 1);
    ConditionEntry(p);
    if (ConditionAllowsValue(p))
        renderOnChange(p, p.W(a, p.e.Address[s]));
}

void FunKeyStep(SlotPass &p)
{
    const size_t s = at(p);
    if (!bitOf(p.e.Flags[s], 4))
        return;
    const int c = p.e.AreaFormat[s] >> 4;
    // The register is the high word, unsigned: keys at 32768 and above are ordinary registers.
    const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(p.e.Param1[s]) >> 16);
    if (shell::IsWordCode(c))
        p.entry(0, c, r, 2);
    else
        p.entry(1, c - 2, p.bitIndex(c - 2, r, 0), 2);
}

void ChTextStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = (p.e.Flags[s] >> 2) & 0xFF;
    const uint8_t length = p.e.AreaFormat[s];
    p.entry(0, a, p.e.Address[s], (length + 1) >> 1);
    ConditionEntry(p);
    if (ConditionAllowsValue(p) && changeWordsText(p, a, p.e.Address[s], length))
        p.render();
}

void DateTimeStep(SlotPass &p)
{
    renderOnNewClockText(p, p.e.Kind[at(p)] == ekDate ? TextFrom::Date : TextFrom::Time);
}

void MonogramStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = (p.e.Flags[s] >> 2) & 0xFF;
    p.entry(0, a, p.e.Address[s], p.e.AreaFormat[s] + 1);
    ConditionEntry(p);
    if (ConditionAllowsValue(p))
        renderOnChange(p, wordOrPair(p, a, p.e.Address[s], p.e.AreaFormat[s] == 1));
}

void MeterStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.Param2[s] & 0xFF;
    p.entry(0, a, p.e.Address[s], 1);
    renderOnChange(p, p.W(a, p.e.Address[s]));
}

void BitManipulationStep(SlotPass &p)
{
    const size_t s = at(p);
    const auto value = static_cast<uint32_t>(ElementBit(p));
    const uint16_t controlBit = p.e.Flags[s];
    if (p.e.Opt2[s] != 0 || p.e.Param5[s] != 0)
        p.entry(1, 0, controlBit, 1);
    if (p.e.Opt2[s] != 0)
        p.show((p.B(0, controlBit) ^ (p.e.Param3[s] & 1)) == 1);
    renderOnChange(p, value);
}

void DrawLEDStep(SlotPass &p)
{
    const size_t s = at(p);
    switch (p.e.Param5[s]) {
    case 0: {
        const int c = p.e.AreaFormat[s] >> 4;
        const int width = p.e.AreaFormat[s] & 15;
        p.entry(0, c, p.e.Address[s], width + 1);
        renderOnChange(p, wordOrPair(p, c, p.e.Address[s], width == 1));
        break;
    }
    case 1:
        renderOnNewClockText(p, TextFrom::Date);
        break;
    case 2:
        renderOnNewClockText(p, TextFrom::Time);
        break;
    default:
        break;
    }
}

void HandStep(SlotPass &p)
{
    const size_t s = at(p);
    const int c = p.e.AreaFormat[s] >> 4;
    p.entry(0, c, p.e.Address[s], 1);
    renderOnChange(p, p.W(c, p.e.Address[s]));
}

void TrackBarStep(SlotPass &p)
{
    const size_t s = at(p);
    const int c = p.e.AreaFormat[s] >> 4;
    int width = p.e.AreaFormat[s] & 15;
    if (width == 2)
        width = 1;
    p.entry(0, c, p.e.Address[s], width + 1);
    if (p.e.Opt1[s] != 0)
        p.entry(1, 0, controlBitIndex(p), 1);
    if (p.e.Opt2[s] != 0)
        p.entry(0, c, low16(p.e.Param2[s]), width + 1);
    if (p.e.Opt3[s] != 0)
        p.entry(0, c, low16(p.e.Param1[s]), width + 1);
    const bool shown = controlBitAllows(p, p.e.Opt1[s] != 0);
    p.show(shown);
    if (shown)
        renderOnChange(p, wordOrPair(p, c, p.e.Address[s], width == 1));
}

void ChoiceStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.Flags[s] & 0xFF;
    p.entry(0, a, p.e.Address[s], 1);
    if (p.e.Opt2[s] != 0)
        p.entry(1, 0, controlBitIndex(p), 1);
    const bool shown = controlBitAllows(p, p.e.Opt2[s] != 0);
    p.show(shown);
    if (shown)
        renderOnChange(p, p.W(a, p.e.Address[s]));
}

void QRCodeStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.AreaFormat[s];
    p.entry(0, a, p.e.Address[s], (p.e.Param3[s] + 1) >> 1);
    if (changeWordsText(p, a, p.e.Address[s], static_cast<uint8_t>(p.e.Param3[s])))
        p.sink.SetQRCode(p.slot, p.ctl.Hint);
}

} // namespace screen_refresh
