// Readers of the trends: kinds 4 and 29, which share most of their record, and kind 30.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"

namespace screen_model {

namespace {

// Pens 1 to 3: type, colour, pen style, width, maximum, minimum (21 characters).
PackedText readPen(KindContext &c)
{
    PackedText pen;
    pen.hex(c.u8(), 1);
    pen.hex(c.u24(), 6);
    pen.hex(c.u8(), 1);
    pen.hex(c.u8(), 1);
    pen.hex(c.u32(), 8);
    pen.hex(c.u16(), 4);
    return pen;
}

// Pens 4 and 5 keep their 20 characters in a short text; their value offset joins the packed
// string on its own.
HexDigits readExtraPen(KindContext &c, ShortString<20> &into)
{
    PackedText pen;
    pen.hex(c.u8(), 2);
    // The offset lies between the type and the colour, so it is read here but returned instead of
    // packed, which leaves 2 + 6 + 8 + 4 = 20 characters.
    const HexDigits offset = Hex(c.u8(), 1);
    pen.hex(c.u24(), 6);
    pen.hex(c.u32(), 8);
    pen.hex(c.u16(), 4);
    into.assign(pen.view());
    return offset;
}

// Selects between the two record layouts: the first word goes to Param5 or to Address, and only
// the buffer layout can have pens 4 and 5.
enum class TrendSource { RecordBuffer, WordBlock };

void readTrend(KindContext &c, TrendSource source)
{
    auto &e = c.e;
    c.readCommonHead();
    if (source == TrendSource::RecordBuffer)
        e.Param5 = Byte(c.u16());
    else
        e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param3 = c.in.ReadBigEndian16();
    // Pieces are read in record order and joined later in text order. The number in each name is
    // its 1-based position in the joined string: pen 1 fills 1-21, so p22 starts at 22.
    const HexDigits p22 = Hex(c.u8(), 2);
    const HexDigits p24 = Hex(c.u8(), 2);
    // One digit leaves positions 27 and 28 for the offsets of pens 4 and 5; three digits fill
    // 26-28. Pen 2 starts at 29 either way.
    const HexDigits p26 = Hex(c.u16(), source == TrendSource::RecordBuffer ? 1 : 3);
    const HexDigits p50 = Hex(c.u8(), 2);
    const HexDigits p52 = Hex(c.u16(), 4);
    const HexDigits p78 = Hex(c.u8(), 1);
    const HexDigits p79 = Hex(c.u16(), 4);
    const HexDigits p83 = Hex(c.u8(), 2);
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 1);
    e.Opt2 = Bit(options, 2);
    e.Opt3 = Bit(options, 3);
    e.Style = c.in.ReadBigEndian16();
    e.Param1 = Signed(c.u32());
    e.Param2 = Signed(c.u24());
    // The buffer layout already has its Param5 from the first word, so here the byte is passed
    // over.
    if (source == TrendSource::WordBlock)
        e.Param5 = Byte(c.u8());
    else
        c.in.Skip(1);
    const HexDigits p85 = Hex(c.u32(), 8);
    e.Param4 = Word(c.u16());
    // Flags is built from two bytes with p93 between them in the record: 0x12 and then 3 give
    // 0x1230.
    e.Flags = Word(c.u8() << 8);
    const HexDigits p93 = Hex(c.u24(), 6);
    e.Flags = Word(e.Flags | c.u8() << 4);
    const PackedText pen1 = readPen(c);
    const PackedText pen2 = readPen(c);
    const PackedText pen3 = readPen(c);

    PackedText packed;
    packed.text(pen1.view()).text(p22.view()).text(p24.view()).text(p26.view());
    if (source == TrendSource::RecordBuffer) {
        // Bit 15 of Param3 tells that pens 4 and 5 follow pen 3. They are read here in the middle
        // of the joining, so this block must stay after the three readPen calls and before any
        // later read.
        if (Bit(e.Param3, 15)) {
            packed.text(readExtraPen(c, e.ShortText1).view());
            packed.text(readExtraPen(c, e.ShortText2).view());
        } else {
            // Two zero offsets hold positions 27 and 28, so everything behind them keeps its
            // place.
            packed.text("00");
        }
    }
    packed.text(pen2.view()).text(p50.view()).text(p52.view()).text("0");
    packed.text(pen3.view()).text(p78.view()).text(p79.view()).text(p83.view());
    // Option bit 0 was held back to become the last character, position 99.
    packed.text(p85.view()).text(p93.view()).hex(Bit(options, 0), 1);
    // The cut falls inside p50: its first digit ends Text1 and its second begins Text2, so the
    // texts must be joined again before it is decoded.
    e.Text1.assign(packed.slice(1, 50));
    e.Text2.assign(packed.slice(51, 50));
}

} // namespace

void ReadLSTrend(KindContext &c)
{
    readTrend(c, TrendSource::RecordBuffer);
}

void ReadSSTrend(KindContext &c)
{
    readTrend(c, TrendSource::WordBlock);
}

void ReadXYTrend(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param3 = c.in.ReadBigEndian16();
    e.Param1 = Signed(c.u8());
    e.Param2 = Signed(c.u16());
    e.Opt2 = c.u8() != 0 ? 1 : 0;
    e.Style = Word(c.u16());
    e.Flags = Word(c.u8());
    // Three pens of 25 characters: type, colour, style, width, X and Y maximum and minimum.
    PackedText pens;
    for (int pen = 0; pen < 3; ++pen) {
        pens.hex(c.u8(), 1);
        pens.hex(c.u24(), 6);
        pens.hex(c.u8(), 1);
        pens.hex(c.u8(), 1);
        // Each pen has four limits of four digits, which with the 9 digits before them make 25.
        for (int limit = 0; limit < 4; ++limit)
            pens.hex(c.u16(), 4);
    }
    // Pens 1 and 2 fill the 50 characters of Text1 exactly, and pen 3 goes to Text2 with 25.
    e.Text1.assign(pens.slice(1, 50));
    e.Text2.assign(pens.slice(51, 50));
}

} // namespace screen_model
