// Readers of the table kinds, which keep their settings as column descriptors in the text table:
// kinds 12, 13, 14 and 15.
#include "screen_model/kinds/bits.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/packed_text.h"

#include <initializer_list>
#include <string_view>

namespace screen_model {

namespace {

// A field of the record written as hexN into a descriptor.
struct Field {
    int bytes;
    int digits;
};

void pack(KindContext &c, PackedText &out, std::initializer_list<Field> fields)
{
    for (const Field &f : fields)
        out.hex(c.in.ReadField(f.bytes), f.digits);
}

// The two captions of a column, then its lang-3 and lang-4 lines ("0000" when the project has
// no such language).
void readColumnTexts(KindContext &c, int captionEntry, int linesEntry)
{
    c.texts.set(captionEntry, c.in.ReadCounted());
    c.texts.set(captionEntry + 1, c.in.ReadCounted());
    PackedText lines;
    lines.hex(c.lang3Line(0), 4);
    lines.hex(c.lang4Line(0), 4);
    c.texts.set(linesEntry, lines.view());
}

void readColumn(KindContext &c, int captionEntry, int linesEntry, std::initializer_list<Field> fields,
                std::string_view tail = {})
{
    readColumnTexts(c, captionEntry, linesEntry);
    PackedText descriptor;
    pack(c, descriptor, fields);
    descriptor.text(tail);
    c.texts.set(captionEntry + 2, descriptor.view());
}

// The nibble byte of the recipe and alarm tables: low nibble a descriptor digit, high nibble the
// element's AreaFormat.
void packSplitByte(KindContext &c, PackedText &out)
{
    const uint32_t b = c.u8();
    out.hex(b & 15u, 1);
    c.e.AreaFormat = Byte(b >> 4);
}

} // namespace

void ReadRecordTable(KindContext &c)
{
    c.readCommonHead();
    PackedText first;
    pack(c, first, {{2, 4}, {2, 4}, {1, 1}});
    first.text("0000");
    first.hex(c.u8() & 15u, 1);
    pack(c, first, {{1, 1}, {1, 4}});
    c.e.AreaFormat = Byte(c.u8());
    pack(c, first, {{2, 4}, {1, 1}, {2, 4}});
    c.texts.set(1, first.view());
    PackedText second;
    pack(c, second, {{1, 1}, {2, 4}});
    c.texts.set(2, second.view());

    if (c.u8() == 1) {
        readColumnTexts(c, 3, 50);
        PackedText descriptor;
        pack(c, descriptor, {{1, 1}, {3, 6}, {2, 4}, {1, 1}});
        descriptor.text("1");
        c.texts.set(5, descriptor.view());
    }
    const int columns = static_cast<int>(c.u8());
    for (int column = 1; column <= columns; ++column)
        readColumn(c, 3 * column + 3, 50 + column,
                   {{2, 4}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 6}, {2, 4}, {1, 1}}, "1");
}

void ReadRecipeTable(KindContext &c)
{
    c.readCommonHead();
    PackedText first;
    pack(c, first, {{2, 4}, {2, 4}, {2, 4}, {1, 1}});
    packSplitByte(c, first);
    pack(c, first, {{2, 4}, {2, 4}, {2, 4}, {1, 1}});
    c.texts.set(1, first.view());
    PackedText second;
    pack(c, second, {{2, 4}, {1, 1}});
    c.texts.set(2, second.view());
    readColumn(c, 3, 20, {{2, 4}, {1, 1}, {3, 6}, {2, 4}, {1, 1}});
    readColumn(c, 6, 21, {{2, 4}, {1, 2}, {3, 6}, {2, 4}, {1, 1}});
    readColumn(c, 9, 22, {{1, 1}, {3, 6}, {2, 4}, {1, 1}});
}

void ReadAlarmTable(KindContext &c)
{
    c.readCommonHead();
    PackedText first;
    pack(c, first, {{2, 4}, {2, 4}, {2, 4}, {1, 1}});
    packSplitByte(c, first);
    pack(c, first, {{2, 4}, {1, 1}, {2, 4}});
    c.texts.set(1, first.view());
    readColumn(c, 3, 20, {{1, 1}, {3, 6}, {2, 4}, {1, 1}});
    readColumn(c, 6, 21, {{2, 4}, {3, 6}, {2, 4}, {1, 1}});
    readColumn(c, 9, 22, {{2, 4}, {3, 6}, {2, 4}, {1, 1}});
}

} // namespace screen_model
