// Readers of the texts, values and keys: kinds 1, 2, 8, 9 and 31, 10 and 11, 34.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"

namespace screen_model {

void ReadText(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Style = Word(c.u16());
    const uint32_t options = c.u8();
    e.Flags = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    // The register block is in the record only when one of these switches is set; otherwise the
    // texts follow the option byte directly and the five fields are left as they were.
    if (e.Opt2 || e.Opt3) {
        e.Address = Word(c.u16());
        e.AreaFormat = Byte(c.u8());
        e.Param1 = Signed(c.u24());
        e.Param2 = Signed(c.u24());
    }
    e.Text1.assign(c.in.ReadCounted());
    e.Text2.assign(c.in.ReadCounted());
    if (c.hasLang3())
        e.Param3 = Word(c.u16());
    if (c.hasLang4())
        e.Param4 = Word(c.u16());
}

namespace {

// The keypad's bit write after entry: x bit 4 on, x bit 5 writes 0, y the bit of bit area 0.
void readEntryTail(KindContext &c)
{
    // The first byte is the length of the block. Only length 3 is decoded; any other block is
    // skipped whole, so the text behind it is still found.
    const uint32_t n = c.u8();
    if (n == 3) {
        const uint32_t x = c.u8();
        const uint32_t y = c.u16();
        // Each value takes four digits: x = 0x10 and y = 5 give "00100005", which is bit write on,
        // bit 5 of area 0.
        c.e.Text2.assign(Hex(x, 4).view());
        c.e.Text2.append(Hex(y, 4).view());
    } else {
        c.in.Skip(n);
        // Eight zeros keep the two four-digit fields in place, with the bit write off.
        c.e.Text2.assign("00000000");
    }
    c.e.ShortText2.assign(c.in.ReadCounted());
    // These line numbers have no field to go to, but their bytes must be passed over.
    if (c.hasLang3())
        c.in.Skip(2);
    if (c.hasLang4())
        c.in.Skip(2);
}

} // namespace

void ReadRegister(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Flags = Word(options >> 3);
    e.Param1 = Signed(c.u32());
    e.Param2 = Signed(c.u32());
    // This word is read high byte first, through its own call rather than u16.
    e.Param3 = c.in.ReadBigEndian16();
    e.Style = Word(c.u16());
    e.Param4 = Word(c.u16());
    e.Param5 = Byte(c.u8());
    // The tail exists only with Opt1 set; without it Text2 and ShortText2 are not written.
    if (e.Opt1)
        readEntryTail(c);
}

void ReadFunKey(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Style = Word(c.u16());
    e.Flags = Byte(c.u8());
    e.Param2 = Signed(c.u8());
    e.Param4 = Byte(c.u8());
    // This is the low half of Param1; the upper half arrives only in the extended form below.
    e.Param1 = Signed(c.u16());
    // Flag bit 4 marks the longer record, which adds an area, two upper halves and a switch before
    // the captions.
    if (Bit(e.Flags, 4)) {
        e.AreaFormat = Byte(c.u8());
        e.Param1 = Signed(static_cast<uint32_t>(e.Param1) | c.u16() << 16);
        // Param2 began as a single byte, so its bits 8-15 stay 0: 0x12 followed by 3 gives
        // 0x00030012. The work is done unsigned, so a set top bit does not overflow a signed
        // shift.
        e.Param2 = Signed(static_cast<uint32_t>(e.Param2) | c.u16() << 16);
        e.Opt3 = c.u8() != 0 ? 1 : 0;
    }
    e.Text1.assign(c.in.ReadCounted());
    e.Text2.assign(c.in.ReadCounted());
    // A key uses Address and Param3 for its caption lines, not for a register.
    if (c.hasLang3())
        e.Address = Word(c.u16());
    if (c.hasLang4())
        e.Param3 = Word(c.u16());
}

void ReadChText(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    // Bit 1 is not kept: options 6 give Opt1 0 and Flags 1.
    e.Flags = Word(options >> 2);
    e.Style = Word(c.u16());
    e.Param4 = Word(c.u16());
    e.Param5 = Byte(c.u8());
}

void ReadDateTime(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.AreaFormat = Byte(c.u8());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Flags = Word(options >> 2);
    e.Style = Word(c.u16());
}

namespace {

// A language-1 caption carries the lang-3 and lang-4 lines after it, hex4 each, "0001" when the
// project lacks the language.
template <typename Caption>
void appendLines(KindContext &c, Caption &caption)
{
    // Language 3 goes first, both in the record and in the caption, so the two calls cannot be
    // swapped.
    caption.append(Hex(c.lang3Line(1), 4).view());
    caption.append(Hex(c.lang4Line(1), 4).view());
}

} // namespace

void ReadBitManipulation(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Param1 = Signed(c.u24());
    e.Param2 = Signed(c.u24());
    e.AreaFormat = Byte(c.u8());
    e.Address = Word(c.u16());
    e.Style = Word(c.u16());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Param5 = Bit(options, 3);
    // The option byte is split into three switches, one bit for Param5 and the upper four bits for
    // Param3.
    e.Param3 = Word(options >> 4);
    e.Flags = Word(c.u16());
    e.Param4 = Byte(c.u8());
    e.Text1.assign(c.in.ReadCounted());
    e.ShortText1.assign(c.in.ReadCounted());
    // The line numbers follow both captions of the pair in the record, so this call must come
    // after ShortText1 is read, although it extends Text1. With no extra language it consumes
    // nothing and appends "00010001".
    appendLines(c, e.Text1);
    e.Text2.assign(c.in.ReadCounted());
    e.ShortText2.assign(c.in.ReadCounted());
    appendLines(c, e.Text2);
}

} // namespace screen_model
