// Readers of the gauges, sliders and alarm line: kinds 32, 36, 37, 39, 43, 44.
#include "screen_model/font_steps.h"
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"
#include "screen_model/screen_model.h"

namespace screen_model {

void ReadMeter(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    // The needle colour opens the record's own part but belongs to Text2, so its digits wait here
    // until the dial string is begun.
    const HexDigits needle = Hex(c.u24(), 6);
    e.Address = Word(c.u16());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param5 = Byte(c.u8());
    e.Text1.assign(c.in.ReadCounted());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    // Bits 4-7 become Param2; bit 3 is left out here because it goes into Text2 as the tick label
    // digit.
    e.Param2 = Signed(options >> 4);

    // Text2 in position order: 1-6 needle, 7-8 mark, 9-32 four colours, 33-36 zone widths,
    // 37 tick labels, 38 label digits, 39 decimals, 40-47 scale ends, 48 face gradient.
    PackedText dial;
    dial.text(needle.view());
    dial.hex(c.u8(), 2);
    for (int colour = 0; colour < 4; ++colour)
        dial.hex(c.u24(), 6);
    dial.hex(c.u8(), 2);
    dial.hex(c.u8(), 2);
    dial.text(Bit(options, 3) ? "1" : "0");
    dial.hex(c.u8(), 1);
    // One byte feeds two separate places: the low nibble is position 39 and the high nibble
    // position 48. A value of 0x12 gives "2", then the two scale ends, then "1". It has to be read
    // before the scale ends, which follow it in the record.
    const uint32_t r = c.u8();
    dial.hex(r & 15u, 1);
    dial.hex(c.u16(), 4);
    dial.hex(c.u16(), 4);
    dial.hex(r >> 4, 1);
    e.Text2.assign(dial.view());
}

void ReadDrawLED(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Param1 = Signed(c.u24());
    e.Param5 = Byte(c.u8());
    e.AreaFormat = Byte(c.u8());
    e.Address = Word(c.u16());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u8());
    e.Param4 = Word(c.u8());
    // Only the value 1 switches this on; any other nonzero byte counts as off.
    e.Opt2 = c.u8() == 1 ? 1 : 0;
}

void ReadHand(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Opt2 = c.u8() == 1 ? 1 : 0;
    e.AreaFormat = Byte(c.u8());
    e.Address = Word(c.u16());
    e.Param1 = Signed(c.u16());
    e.Param2 = Signed(c.u16());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u16());
    e.Flags = Word(c.u8());
    e.Param4 = Word(c.u8());
    e.Param5 = Byte(c.u8());
}

void ReadTrackBar(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    PackedText colours;
    colours.hex(c.u24(), 6);
    colours.hex(c.u24(), 6);
    e.Text2.assign(colours.view());
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const uint32_t options = c.u8();
    // The three switches run backwards here: bit 0 is Opt3 and bit 2 is Opt1, unlike the other
    // option bytes of the gauges.
    e.Opt3 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt1 = Bit(options, 2);
    // Option bit 3 is moved up to bit 15 and held, since the word it joins comes four fields
    // later.
    const uint16_t stepMode = Word(Bit(options, 3) << 15);
    e.Param1 = Signed(c.u32());
    e.Param2 = Signed(c.u32());
    e.Param3 = Word(c.u8());
    e.Style = Word(c.u8());
    // The mask drops the word's own top bit, so bit 15 of Flags comes from the option alone: word
    // 5 with the option set gives 0x8005.
    e.Flags = Word(stepMode | (c.u16() & 0x7FFFu));
    e.Param4 = Word(c.u16());
    e.Param5 = Byte(c.u8());
}

void ReadAlarmMessage(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    // Four nibbles share this word. 0x2315 gives Style 2, Param3 3, a count nibble of 1 and Param1
    // 5.
    const uint32_t m = c.u16();
    e.Style = Word(m >> 12);
    e.Param3 = Word((m >> 8) & 15u);
    // The nibble can be 15 while the last table index is 14, so the lookup is clamped; Param3
    // itself keeps the value as read.
    const int32_t width = c.settings.CharWidths[static_cast<size_t>(ClampFontIndex(e.Param3))];
    // The count is stored less one, so nibble 1 with a character width of 6 gives 12, and nibble 0
    // still gives one character's width.
    e.Param2 = Signed(((m >> 4) & 15u) + 1u) * width;
    e.Param1 = Signed(m & 15u);
    const uint32_t options = c.u16();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Flags = Bit(options, 3);
}

void ReadFan(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param5 = Byte(c.u8());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Param1 = Signed(c.u32());
    e.Param2 = Signed(c.u32());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u16());
    e.Flags = Word(c.u16());
    e.Param4 = Word(c.u16());
    // Ring colours in the high and low alarm and tick colour, three blink/tick switches, then
    // the major and minor tick counts.
    PackedText ring;
    // Text2 ends up with 25 characters: 18 for the colours, 3 for the switches and 4 for the tick
    // counts.
    for (int colour = 0; colour < 3; ++colour)
        ring.hex(c.u24(), 6);
    for (int flag = 0; flag < 3; ++flag)
        ring.hex(c.u8(), 1);
    ring.hex(c.u8(), 2);
    ring.hex(c.u8(), 2);
    e.Text2.assign(ring.view());
}

} // namespace screen_model
