// Readers of the list kinds that keep texts in their slot's region: kinds 7, 19, 33, 40 to 42.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"

namespace screen_model {

namespace {

// Each item is one byte the runtime has no use for, then the item text.
void readItems(KindContext &c, int language, int count)
{
    for (int item = 1; item <= count; ++item) {
        c.in.Skip(1);
        c.texts.setItem(language, item, c.in.ReadCounted());
    }
}

// The line numbers of languages 3 and 4 ride along at the end of the item texts of 1 and 2.
void appendItemLines(KindContext &c, int language, int count, bool present)
{
    for (int item = 1; item <= count; ++item)
        c.texts.appendItem(language, item, Hex(present ? c.u16() : 1u, 4).view());
}

} // namespace

void ReadDText(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Address = Word(c.u16());
    const uint32_t options = c.u8();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Flags = Word(options >> 2);
    e.Style = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const int count = e.AreaFormat;
    readItems(c, 1, count);
    readItems(c, 2, count);
    appendItemLines(c, 1, count, c.hasLang3());
    appendItemLines(c, 2, count, c.hasLang4());
    e.Param4 = Word(c.u16());
    e.Param5 = Byte(c.u8());
    if (e.Opt1) {
        e.ShortText1.assign(c.in.ReadCounted());
        e.ShortText2.assign(c.in.ReadCounted());
        if (c.hasLang3())
            e.Param1 = Signed(c.u16());
        if (c.hasLang4())
            e.Param2 = Signed(c.u16());
    }
}

void ReadMemo(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Style = Word(c.u16());
    e.Param5 = Byte(c.u8());
    e.Flags = Word(c.u8());
    e.Opt1 = Bit(e.Flags, 0);
    e.Param3 = Word(c.u16());
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    e.Param4 = Word(c.u16());
    e.Param1 = Signed(c.u16());
    e.Param2 = Signed(c.u16());
    const uint32_t length = c.u16();
    c.texts.setPieces(1, c.texts.size(), c.in.ReadBytes(length));
}

void ReadGallopLamp(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Style = Word(c.u16());
    e.Address = Word(c.u16());
    e.AreaFormat = Byte(c.u8());
    const int languages = 2 + (c.hasLang3() ? 1 : 0) + (c.hasLang4() ? 1 : 0);
    // Ten pieces of 30 characters per language, whatever the size of the region.
    for (int language = 1; language <= languages; ++language) {
        const uint32_t length = c.u16();
        c.texts.setPieces(10 * (language - 1) + 1, 10, c.in.ReadBytes(length));
    }
}

void ReadChoice(KindContext &c)
{
    auto &e = c.e;
    c.readCommonHead();
    e.Style = Word(c.u16());
    const uint32_t options = c.u16();
    e.Opt1 = Bit(options, 0);
    e.Opt2 = Bit(options, 1);
    e.Opt3 = Bit(options, 2);
    e.Flags = Word(options >> 8);
    e.Address = Word(c.u16());
    e.Param4 = Word(c.u16());
    e.Param5 = Byte(c.u8());
    e.AreaFormat = Byte(c.u8());
    const int count = e.AreaFormat;
    readItems(c, 1, count);
    readItems(c, 2, count);
    e.Param2 = e.Style & 255;
    // In bit mode: 2^(N - 1) / 2, the value of the highest item's bit; 16 items or more give
    // 65535 / 2, and no items 0.
    if (e.Opt3) {
        const uint32_t top = count == 0 ? 0u : count >= 16 ? 65535u : 1u << (count - 1);
        e.Param1 = Signed(top / 2);
    }
}

} // namespace screen_model
