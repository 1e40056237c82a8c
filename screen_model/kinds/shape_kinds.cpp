// Readers of the drawn shapes: kinds 20 to 28 and 35. Their records put the pen colour before
// the fill colour.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"

namespace screen_model {

namespace {

void readColours(KindContext &c)
{
    c.e.ForeColor = Signed(c.u24());
    c.e.BackColor = Signed(c.u24());
}

// Bits 0-2 move and show the shape; bit 3 clear means transparent; bits 4-7 are the area of the
// offset registers.
void readShapeOptions(KindContext &c, bool transparentUnlessFilled)
{
    auto &e = c.e;
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Flags = Word(options & 0xF0u);
    if (transparentUnlessFilled && Bit(options, 3) == 0)
        e.Flags = Word(e.Flags | 1u);
    e.Param1 = Signed(c.u16());
    e.Param2 = Signed(c.u16());
    e.Address = Word(c.u16());
}

} // namespace

void ReadShape(KindContext &c)
{
    c.readGeometry();
    readColours(c);
    c.e.AreaFormat = Byte(c.u8());
    readShapeOptions(c, true);
}

void ReadGradientBox(KindContext &c)
{
    c.readGeometry();
    readColours(c);
    readShapeOptions(c, false);
    c.e.AreaFormat = Byte(c.kind - 18u);
}

void ReadEllipse(KindContext &c)
{
    c.readGeometry();
    readColours(c);
    c.e.Param5 = Byte(c.u8());
    readShapeOptions(c, true);
}

void ReadScale(KindContext &c)
{
    auto &e = c.e;
    c.readGeometry();
    e.ForeColor = Signed(c.u24());
    e.Address = Word(c.u8());
    e.AreaFormat = Byte(c.u8());
    e.Param3 = Word(c.u8());
    e.Flags = c.u8() == 1 ? 0 : 1;
}

void ReadLine(KindContext &c)
{
    c.readGeometry();
    c.e.ForeColor = Signed(c.u24());
    c.e.Style = Word(c.u8());
}

void ReadGrid(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u8());
    e.AreaFormat = Byte(c.u8());
    e.Style = Word(c.u8());
    c.in.Skip(1);
    e.Param1 = Signed(c.u24());
    c.in.Skip(1);
    e.Flags = Word(c.u8());
}

} // namespace screen_model
