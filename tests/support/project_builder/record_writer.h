// What the element writers share: the byte writer and the project's extra-language count.
#pragma once

#include "tests/support/project_builder/bytes.h"
#include "tests/support/project_builder/element_records.h"

namespace project_builder {

// Collects the bytes of one element record. The language count has to be set before the first
// write, because lines and captions leave fields out according to it.
struct RecordWriter {
    Bytes out;
    int extraLanguages = 0;

    // Fills 14 bytes: 8 for the box and 3 for each colour. The fields that follow therefore start
    // at offset 14, counted from behind the kind byte.
    void head(const Head &h)
    {
        box({h.left, h.top, h.width, h.height});
        out.u24(h.background).u24(h.foreground);
    }
    void box(const Box &b) { out.u16(b.left).u16(b.top).u16(b.width).u16(b.height); }
    // The steps are cumulative: a count of 0 writes nothing, 1 writes language 3 only, 2 or more
    // write both. A field left out takes no bytes, so whatever follows moves up by 2 or 4 bytes.
    void lines(const Lines &l)
    {
        if (extraLanguages >= 1)
            out.u16(l.language3);
        if (extraLanguages >= 2)
            out.u16(l.language4);
    }
    // The table columns start with this block, so their length varies with both the caption texts
    // and the language count.
    void captions(const TableCaptions &c)
    {
        out.counted(c.caption1).counted(c.caption2);
        lines(c.lines);
    }
};

// Offsets 14..87 of both time trends; at14 is the record buffer (kind 4) or the first word (29).
void writeTrend(RecordWriter &w, const TrendCommon &t, uint16_t at14, bool highBit);
// The item texts of the state texts and choices: every language-1 item, then every language-2 item.
void writeItemTexts(RecordWriter &w, const std::vector<ListItem> &items);

// One writer per record format: the kind byte and the record.
void write(RecordWriter &w, const TextElement &r);
// EncodeElement picks among these overloads through std::visit, so each alternative of Element
// needs one here.
void write(RecordWriter &w, const RegisterElement &r);
void write(RecordWriter &w, const LampElement &r);
void write(RecordWriter &w, const RecordTrendElement &r);
void write(RecordWriter &w, const BarElement &r);
void write(RecordWriter &w, const PictureElement &r);
void write(RecordWriter &w, const StateTextElement &r);
void write(RecordWriter &w, const FunctionKeyElement &r);
// Where one layout serves several kinds, as here for 9 and 31, the writer takes the kind byte from
// the record instead of a constant.
void write(RecordWriter &w, const CharacterElement &r);
void write(RecordWriter &w, const ClockElement &r);
void write(RecordWriter &w, const RecordTableElement &r);
void write(RecordWriter &w, const RecipeTableElement &r);
void write(RecordWriter &w, const AlarmTableElement &r);
void write(RecordWriter &w, const FlowElement &r);
void write(RecordWriter &w, const Kind17Element &r);
void write(RecordWriter &w, const GifElement &r);
void write(RecordWriter &w, const MemoElement &r);
void write(RecordWriter &w, const ShapeElement &r);
void write(RecordWriter &w, const GradientBoxElement &r);
void write(RecordWriter &w, const ScaleElement &r);
void write(RecordWriter &w, const EllipseElement &r);
void write(RecordWriter &w, const LineElement &r);
void write(RecordWriter &w, const BlockTrendElement &r);
void write(RecordWriter &w, const XYTrendElement &r);
void write(RecordWriter &w, const MeterElement &r);
void write(RecordWriter &w, const MarqueeElement &r);
void write(RecordWriter &w, const BitButtonElement &r);
void write(RecordWriter &w, const GridElement &r);
void write(RecordWriter &w, const SegmentElement &r);
void write(RecordWriter &w, const HandElement &r);
void write(RecordWriter &w, const LanguagePictureElement &r);
void write(RecordWriter &w, const SliderElement &r);
void write(RecordWriter &w, const ChoiceElement &r);
void write(RecordWriter &w, const AlarmLineElement &r);
void write(RecordWriter &w, const ArcElement &r);
void write(RecordWriter &w, const SoundElement &r);
void write(RecordWriter &w, const QRCodeElement &r);
// The exception to the rule above: the bytes go out unchanged, with no kind byte put in front.
void write(RecordWriter &w, const RawElement &r);

} // namespace project_builder
