// Readers of the indicators and pictures: kinds 3, 5, 6, 16, 17, 18, 38, 45, 46.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"
#include "shell/helpers/helpers.h"

namespace screen_model {

namespace {

// The values are the low three bits of the lamp's mode byte. 6 and 7 have no name here, and
// finishLamp treats them as neither a row nor a flashing lamp.
enum LampShape { kEllipse = 0, kRectangle = 1, kEllipseRow = 2, kRectangleRow = 3, kTextLamp = 4, kPictureLamp = 5 };

// Rows of lamps keep the lamp count in the high nibble and a gap in Param4; single lamps use
// Param4 as a flash value, five refresh ticks per step.
void finishLamp(ElementFields &e)
{
    // Bit 3 is masked off because it does not belong to the shape: in ReadLamp it tells whether a
    // Style word is present.
    const int shape = e.Param5 & 7;
    const bool row = shape == kEllipseRow || shape == kRectangleRow;
    if (!row)
        e.Param5 = Byte(e.Param5 & 15u);
    // A flash value of 0 means a steady lamp. Rows are excluded because their Param4 is a gap,
    // which must not be scaled.
    const bool flashes = (shape == kEllipse || shape == kRectangle || shape == kTextLamp || shape == kPictureLamp)
                         && e.Param4 != 0;
    e.Opt3 = flashes ? 1 : 0;
    if (flashes)
        e.Param4 = Word(e.Param4 * 5u);
}

} // namespace

void ReadLamp(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const uint32_t m = c.u8();
    e.Param5 = Byte(m);
    e.Flags = Word(m >> 4);
    const uint32_t o = c.u8();
    e.Opt2 = Bit(o, 0);
    // Seven bits remain, at most 127, so the later scaling by five reaches 635 at most and fits
    // the 16-bit field.
    e.Param4 = Word(o >> 1);
    // The Style word is in the record only when bit 3 is set; reading it regardless would take
    // bytes from the texts or the next data.
    if (Bit(m, 3))
        e.Style = Word(c.u16());
    // Bit 2 is set for shapes 4 and up, the ones with two texts. A mode byte of 0x0C is a text
    // lamp with a Style word, then both texts.
    if (Bit(m, 2)) {
        e.Text1.assign(c.in.ReadCounted());
        e.Text2.assign(c.in.ReadCounted());
    }
    // This comes last because it rewrites Param4 and Param5, which must both be filled by then.
    finishLamp(e);
}

void ReadVirgate(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Style = Word(c.u16());
    e.Param1 = Signed(c.u32());
    e.Param2 = Signed(c.u32());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    // Bits 1 and 2 are crossed: bit 1 goes to Opt3 and bit 2 to Opt2.
    e.Opt3 = Bit(options, 1);
    e.Opt2 = Bit(options, 2);
    e.Param3 = Word(c.u16());
    e.Flags = Word(c.u16());
}

void ReadBmp(KindContext &c)
{
    auto &e = c.e;
    c.readGeometry();
    e.BackColor = Signed(c.u24());
    const uint32_t options = c.u8();
    // The mask keeps bits 0, 1 and 4 in their places; bits 2 and 3 go to the two switches below.
    e.Flags = Word(options & 0x13u);
    e.Opt1 = Bit(options, 2);
    e.Opt2 = Bit(options, 3);
    e.Param1 = Signed(c.u16());
    e.Param2 = Signed(c.u16());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u8());
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    PackedText numbers;
    // AreaFormat is the count of numbers, three digits each. Each text holds 16 of them, so number
    // 17 starts at position 49; numbers past 32 are still read but reach neither text.
    for (int i = 0; i < e.AreaFormat; ++i)
        numbers.hex(c.u16(), 3);
    e.Text1.assign(numbers.slice(1, 48));
    e.Text2.assign(numbers.slice(49, 48));
    // Param4 is the first number, parsed back from the first three digits of Text1.
    e.Param4 = Word(shell::HexFieldToInt(e.Text1.view(), 1, 3));
}

void ReadFlowBlock(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Param3 = Word(c.u8());
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Style = Word(c.u16());
    // Param5 is one byte wide: a speed above 49 wraps, as it did in the panel.
    e.Param5 = Byte(c.u8() * 5u + 5u);
    e.Flags = Word(c.u8());
    e.Text2.assign(c.in.ReadCounted());
    // One byte after the text has no field and is stepped over so that Param4 gets its own byte.
    c.in.Skip(1);
    e.Param4 = Word(c.u8());
    // The record has no values for these two, so they are set to 0 explicitly.
    e.Param1 = 0;
    e.Param2 = 0;
}

// The record starts at Param5 with no geometry, so position and size are left untouched.
void ReadIgnored17(KindContext &c)
{
    auto &e = c.e;
    e.Param5 = Byte(c.u8());
    e.Opt1 = c.u8() == 1 ? 1 : 0;
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param3 = Word(c.u16());
    e.Style = Word(c.u16());
    e.Flags = Word(c.u16());
    e.Param4 = Word(c.u16());
}

void ReadGif(KindContext &c)
{
    auto &e = c.e;
    e.Left = Word(c.u16());
    e.Top = Word(c.u16());
    // The top bits of this word and of the style word carry switches: 0x8010 gives Address 0x0010
    // and Opt1 set.
    const uint32_t address = c.u16();
    e.Address = Word(address & 0x7FFFu);
    e.Opt1 = Bit(address, 15);
    e.AreaFormat = Byte(c.u8());
    const uint32_t style = c.u16();
    e.Style = Word(style & 0x7FFFu);
    e.Opt2 = Bit(style, 15);
    e.Param4 = Word(c.u8());
}

void ReadStaticText(KindContext &c)
{
    auto &e = c.e;
    // The common head is not used because only one colour follows the geometry, and it would read
    // a second.
    c.readGeometry();
    e.BackColor = Signed(c.u24());
    e.Param4 = Word(c.u8());
    e.Param5 = Byte(c.u8());
    e.Param1 = Signed(c.u24());
    e.Param2 = Signed(c.u24());
}

void ReadSound(KindContext &c)
{
    auto &e = c.e;
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    // Any nonzero byte counts as on here, unlike the switches that accept only 1.
    e.Opt3 = c.u8() != 0 ? 1 : 0;
    // The record counts in tens of refresh ticks; Style is 16 bits wide, so a huge value wraps.
    e.Style = Word(c.u16() * 10u);
    e.Param4 = Word(c.u16());
}

void ReadQRCode(KindContext &c)
{
    auto &e = c.e;
    c.readGeometry();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param5 = Byte(c.u8());
    e.Param3 = Word(c.u16());
}

} // namespace screen_model
