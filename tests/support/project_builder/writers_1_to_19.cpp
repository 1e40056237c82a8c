// Records of kinds 1 to 19, byte by byte as the record formats lay them out.
#include "tests/support/project_builder/record_writer.h"

namespace project_builder {

void write(RecordWriter &w, const TextElement &r)
{
    w.out.u8(1);
    w.head(r.head);
    w.out.u16(r.style).u8(r.options);
    // Either bit is enough to bring the whole 9-byte block; with both clear the texts follow the
    // options directly.
    if (r.options & 0x06)
        w.out.u16(r.boundWord).u8(r.boundAreaBit).u24(r.altBackground).u24(r.altText);
    w.out.counted(r.text1).counted(r.text2);
    w.lines(r.lines);
}

void write(RecordWriter &w, const RegisterElement &r)
{
    w.out.u8(2);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaFormat).u8(r.options).u32(r.maximum).u32(r.minimum);
    w.out.u8(r.digits).u8(r.decimals);
    w.out.u16(r.style).u16(r.enableBit).u8(r.enableMode);
    // With bit 0 clear the record ends here, so the note and its language lines are missing
    // altogether and not merely empty.
    if ((r.options & 1) == 0)
        return;
    w.out.u8(r.blockLength);
    // The length byte states how many bytes come before the note. Length 3 is filled with real
    // fields, 1 + 2 bytes; another length gets that many filler bytes, and 0 gets none.
    if (r.blockLength == 3) {
        w.out.u8(r.bitWriteControl).u16(r.bitWriteBit);
    } else {
        for (int i = 0; i < r.blockLength; ++i)
            w.out.u8(0xA5);
    }
    w.out.counted(r.note);
    w.lines(r.lines);
}

void write(RecordWriter &w, const LampElement &r)
{
    w.out.u8(3);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaBit).u8(r.mode).u8(r.flash);
    // The order is fixed when both bits are set: mode 0x0C writes the visibility bit first and
    // then the two texts.
    if (r.mode & 0x08)
        w.out.u16(r.visibilityBit);
    if (r.mode & 0x04)
        w.out.counted(r.offText).counted(r.onText);
}

// Each pen takes 12 bytes; the maximum has 4 bytes but the minimum only 2.
static void writeTrendPen(RecordWriter &w, const TrendPen &p)
{
    w.out.u8(p.type).u24(p.colour).u8(p.penStyle).u8(p.width).u32(p.maximum).u16(p.minimum);
}

// The fixed part runs to offset 51, so pens of 12 bytes start at 52 and three of them end at 87.
// Changing the width of one field shifts what follows in both trend kinds.
void writeTrend(RecordWriter &w, const TrendCommon &t, uint16_t at14, bool highBit)
{
    w.head(t.head);
    w.out.u16(at14).u8(t.areaFormat);
    // The grid value keeps 7 bits and the top bit is a separate flag: grid 5 with the flag set
    // gives 0x85. For kind 4 the flag announces the extra pens.
    w.out.u8(static_cast<uint32_t>(t.horizontalGrid & 0x7F) | (highBit ? 0x80u : 0u)).u8(t.verticalGrid);
    w.out.u8(t.pointsOrOffset1).u8(t.offset2).u16(t.offset3);
    w.out.u8(t.registerMaxima).u16(t.unused24);
    w.out.u8(t.showWhenEqual).u16(t.showRegister).u8(t.showValue);
    w.out.u8(t.options).be16(t.timeStyle).u32(t.recordCount).u24(t.timeLineColour).u8(t.byte40);
    w.out.u32(t.scaleMaximum).u16(t.scaleMinimum).u8(t.scaleLabels).u24(t.scaleTextColour).u8(t.scaleFont);
    for (const TrendPen &p : t.pens)
        writeTrendPen(w, p);
}

void write(RecordWriter &w, const RecordTrendElement &r)
{
    w.out.u8(4);
    writeTrend(w, r.trend, r.buffer, r.extraPens);
    // The same field set the high bit above, so the flag and the presence of the two 11-byte pens
    // cannot disagree.
    if (!r.extraPens)
        return;
    for (const ExtraTrendPen *p : {&r.pen4, &r.pen5})
        w.out.u8(p->packed).u8(p->valueOffset).u24(p->colour).u32(p->maximum).u16(p->minimum);
}

void write(RecordWriter &w, const BarElement &r)
{
    w.out.u8(5);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaFormat).u16(r.style).u32(r.maximum).u32(r.minimum);
    w.out.u8(r.options).u16(r.maximumRegister).u16(r.minimumRegister);
}

void write(RecordWriter &w, const PictureElement &r)
{
    w.out.u8(6);
    w.box(r.box);
    w.out.u24(r.background).u8(r.options).u16(r.xRegister).u16(r.yRegister).u16(r.visibilityBit);
    // The count comes from the list itself and has one byte, so a list should not exceed 255
    // pictures.
    w.out.u8(r.registerArea).u16(r.address).u8(static_cast<uint32_t>(r.pictures.size()));
    for (uint16_t p : r.pictures)
        w.out.u16(p);
}

// Writes no count; the callers put it in front. The tags travel with their texts, so each item
// appears twice, once per language.
void writeItemTexts(RecordWriter &w, const std::vector<ListItem> &items)
{
    for (const ListItem &item : items)
        w.out.u8(item.tag1).counted(item.text1);
    for (const ListItem &item : items)
        w.out.u8(item.tag2).counted(item.text2);
}

void write(RecordWriter &w, const StateTextElement &r)
{
    w.out.u8(7);
    w.head(r.head);
    w.out.u16(r.address).u8(r.options).u16(r.style).u8(static_cast<uint32_t>(r.items.size()));
    writeItemTexts(w, r.items);
    // The numbers are grouped by language, which is why lines() is not used here. Items with lines
    // {1, 2} and {3, 4} give 1, 3, 2, 4, where lines() per item would give 1, 2, 3, 4.
    if (w.extraLanguages >= 1) {
        for (const ListItem &item : r.items)
            w.out.u16(item.lines.language3);
    }
    if (w.extraLanguages >= 2) {
        for (const ListItem &item : r.items)
            w.out.u16(item.lines.language4);
    }
    w.out.u16(r.enableBit).u8(r.enableMode);
    // The enable fields above are written in either case; only the notes and their lines depend on
    // this bit.
    if (r.options & 1) {
        w.out.counted(r.note1).counted(r.note2);
        w.lines(r.lines);
    }
}

void write(RecordWriter &w, const FunctionKeyElement &r)
{
    w.out.u8(8);
    w.head(r.head);
    w.out.u16(r.style).u8(r.flags).u8(r.targetScreen).u8(r.systemFunction).u16(r.functionNumber);
    // The flag inserts 6 bytes between the function number and the captions, so the captions have
    // no fixed offset.
    if (r.flags & 0x10)
        w.out.u8(r.areaCode).u16(r.registerAddress).u16(r.writeValue).u8(r.keptByte);
    w.out.counted(r.caption1).counted(r.caption2);
    w.lines(r.lines);
}

void write(RecordWriter &w, const CharacterElement &r)
{
    w.out.u8(r.kind);
    w.head(r.head);
    w.out.u16(r.address).u8(r.length).u8(r.options).u16(r.style).u16(r.enableBit).u8(r.enableMode);
}

void write(RecordWriter &w, const ClockElement &r)
{
    w.out.u8(r.kind);
    w.head(r.head);
    w.out.u8(r.format).u8(r.options).u16(r.style);
}

void write(RecordWriter &w, const RecordTableElement &r)
{
    w.out.u8(12);
    w.head(r.head);
    w.out.u16(r.w1).u16(r.w2).u8(r.b1).u8(r.b2).u8(r.b3).u8(r.b4).u8(r.bufferNumber);
    w.out.u16(r.w3).u8(r.b5).u16(r.w4).u8(r.b6).u16(r.w5).u8(r.columnZeroFlag);
    // Only the value 1 brings column zero. Another value is still written as the flag, but the
    // column count follows it at once.
    if (r.columnZeroFlag == 1) {
        const RecordColumnZero &z = r.columnZero;
        w.captions(z.captions);
        w.out.u8(z.a).u24(z.colour).u16(z.width).u8(z.b);
    }
    // Counts the ordinary columns only; column zero is announced by its flag.
    w.out.u8(static_cast<uint32_t>(r.columns.size()));
    for (const RecordColumn &c : r.columns) {
        w.captions(c.captions);
        w.out.u16(c.a).u8(c.b).u8(c.c).u8(c.d).u8(c.e).u24(c.colour).u16(c.width).u8(c.f);
    }
}

// The three overloads differ in what stands between captions and colour: 3 bytes here, 1 in the
// short column, 2 in the wide one. The column's type alone selects the layout.
static void writeColumn(RecordWriter &w, const RecipeColumn &c)
{
    w.captions(c.captions);
    w.out.u16(c.a).u8(c.b).u24(c.colour).u16(c.width).u8(c.c);
}

static void writeColumn(RecordWriter &w, const ShortColumn &c)
{
    w.captions(c.captions);
    w.out.u8(c.a).u24(c.colour).u16(c.width).u8(c.b);
}

static void writeColumn(RecordWriter &w, const WideColumn &c)
{
    w.captions(c.captions);
    w.out.u16(c.a).u24(c.colour).u16(c.width).u8(c.b);
}

// The three columns are always written and no count announces them.
void write(RecordWriter &w, const RecipeTableElement &r)
{
    w.out.u8(13);
    w.head(r.head);
    w.out.u16(r.w1).u16(r.w2).u16(r.w3).u8(r.b1).u8(r.split).u16(r.w4).u16(r.w5).u16(r.w6).u8(r.b2);
    w.out.u16(r.w7).u8(r.b3);
    writeColumn(w, r.column1);
    writeColumn(w, r.column2);
    writeColumn(w, r.column3);
}

void write(RecordWriter &w, const AlarmTableElement &r)
{
    w.out.u8(r.kind);
    w.head(r.head);
    w.out.u16(r.w1).u16(r.w2).u16(r.w3).u8(r.b1).u8(r.split).u16(r.w4).u8(r.b2).u16(r.w5);
    writeColumn(w, r.column1);
    writeColumn(w, r.column2);
    writeColumn(w, r.column3);
}

void write(RecordWriter &w, const FlowElement &r)
{
    w.out.u8(16);
    w.head(r.head);
    w.out.u8(r.direction).u16(r.address).u8(r.areaBit).u8(r.options).u16(r.visibilityBit);
    w.out.u8(r.speed).u8(r.gradients).counted(r.trackColours).u8(r.skipped).u8(r.blocks);
}

// Has neither head nor box: 13 bytes follow the kind byte, whatever the language count.
void write(RecordWriter &w, const Kind17Element &r)
{
    w.out.u8(17).u8(r.first).u8(r.second).u16(r.address).u8(r.areaFormat);
    w.out.u16(r.w1).u16(r.w2).u16(r.w3).u16(r.w4);
}

void write(RecordWriter &w, const GifElement &r)
{
    w.out.u8(18).u16(r.left).u16(r.top);
    // The top bit of each word is a flag, so the number keeps 15 bits: address 5 with runsOnBit
    // set gives 0x8005. The mask stops a larger address from setting the flag by itself.
    w.out.u16((r.address & 0x7FFFu) | (r.runsOnBit ? 0x8000u : 0u)).u8(r.areaBit);
    w.out.u16((r.visibility & 0x7FFFu) | (r.visibilityByBit ? 0x8000u : 0u)).u8(r.picture);
}

void write(RecordWriter &w, const MemoElement &r)
{
    w.out.u8(19);
    w.head(r.head);
    w.out.u16(r.style).u8(r.spacingAndLanguage).u8(r.flags).u16(r.memoNumber).u16(r.testWord);
    w.out.u8(r.testValue).u16(r.kept1).u16(r.kept2).u16(r.kept3);
    // The length is a 2-byte count of bytes, not of characters, so a UTF-8 text counts more than
    // its visible letters.
    w.out.u16(static_cast<uint32_t>(r.text.size())).chars(r.text);
}

} // namespace project_builder
