// Records of kinds 20 to 46, byte by byte as the record formats lay them out.
#include "tests/support/project_builder/record_writer.h"

namespace project_builder {

// Serves kinds 20 to 22 and 28, whose records differ in the kind byte only. The length is always
// 23 bytes with the kind.
void write(RecordWriter &w, const ShapeElement &r)
{
    w.out.u8(r.kind);
    w.box(r.box);
    w.out.u24(r.pen).u24(r.fill).u8(r.gradient).u8(r.options);
    w.out.u16(r.xRegister).u16(r.yRegister).u16(r.visibilityBit);
}

// The shape layout without the gradient byte, so the options and the registers stand one byte
// earlier than in a shape record.
void write(RecordWriter &w, const GradientBoxElement &r)
{
    w.out.u8(r.kind);
    w.box(r.box);
    w.out.u24(r.pen).u24(r.fill).u8(r.options);
    w.out.u16(r.xRegister).u16(r.yRegister).u16(r.visibilityBit);
}

void write(RecordWriter &w, const ScaleElement &r)
{
    w.out.u8(25);
    w.box(r.box);
    w.out.u24(r.colour).u8(r.majorTicks).u8(r.minorTicks).u8(r.side).u8(r.baseLine);
}

// Matches the shape layout field for field, with the brush style in the place of the gradient.
void write(RecordWriter &w, const EllipseElement &r)
{
    w.out.u8(26);
    w.box(r.box);
    w.out.u24(r.pen).u24(r.fill).u8(r.brushStyle).u8(r.options);
    w.out.u16(r.xRegister).u16(r.yRegister).u16(r.visibilityBit);
}

// Stores two end points where the box-based records have position and size, so x2 and y2 are
// coordinates and not a width and height.
void write(RecordWriter &w, const LineElement &r)
{
    w.out.u8(27).u16(r.x1).u16(r.y1).u16(r.x2).u16(r.y2).u24(r.colour).u8(r.penWidth);
}

// Shares offsets 0..87 with kind 4 but ends there: the high grid bit comes from its own field and
// no extra pens follow it.
void write(RecordWriter &w, const BlockTrendElement &r)
{
    w.out.u8(29);
    writeTrend(w, r.trend, r.firstWord, r.gridHighBit);
}

void write(RecordWriter &w, const XYTrendElement &r)
{
    w.out.u8(30);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaFormat).u8(r.horizontalGrid).u8(r.verticalGrid).u8(r.points);
    w.out.u16(r.kept).u8(r.visibilityTest).u16(r.testRegister).u8(r.testValue);
    // No pen count is written, so a reader has to know the number from the format. Each pen takes
    // 14 bytes.
    for (const XYPen &p : r.pens) {
        w.out.u8(p.type).u24(p.colour).u8(p.penStyle).u8(p.width);
        w.out.u16(p.xMaximum).u16(p.xMinimum).u16(p.yMaximum).u16(p.yMinimum);
    }
}

void write(RecordWriter &w, const MeterElement &r)
{
    w.out.u8(32);
    w.head(r.head);
    w.out.u24(r.needle).u16(r.address).u16(r.maximum).u16(r.minimum).u8(r.majorTicks).u8(r.minorTicks);
    w.out.counted(r.title).u8(r.options).u8(r.markPercent);
    // The colours also go out without a count; the zone fields behind them depend on the size of
    // this list staying as it is.
    for (uint32_t colour : r.colours)
        w.out.u24(colour);
    w.out.u8(r.lowZone).u8(r.highZone).u8(r.labelDigits).u8(r.decimalsAndGradient);
    // The last tick's value comes before the first one's, the same order as maximum before minimum
    // above.
    w.out.u16(r.lastTickValue).u16(r.firstTickValue);
}

void write(RecordWriter &w, const MarqueeElement &r)
{
    w.out.u8(33);
    w.head(r.head);
    w.out.u16(r.style).u16(r.delay).u8(r.step);
    // Two texts are always present and each extra language adds one, up to four: counts 0, 1 and 2
    // give 2, 3 and 4. The texts stand in the record itself, so there are no line numbers here.
    const int languages = 2 + (w.extraLanguages >= 1 ? 1 : 0) + (w.extraLanguages >= 2 ? 1 : 0);
    for (int language = 0; language < languages; ++language) {
        const std::string &text = r.texts[static_cast<size_t>(language)];
        // An empty text still writes its 2-byte length, which keeps the later languages in their
        // places.
        w.out.u16(static_cast<uint32_t>(text.size())).chars(text);
    }
}

void write(RecordWriter &w, const BitButtonElement &r)
{
    w.out.u8(34);
    w.head(r.head);
    w.out.u24(r.onBackground).u24(r.onText).u8(r.areaBit).u16(r.address).u16(r.style).u8(r.options);
    w.out.u16(r.bitIndex).u8(r.picture);
    w.out.counted(r.offCaption1).counted(r.offCaption2);
    // Each state's line numbers directly follow its own two captions. Writing both sets at the end
    // would change the layout as soon as there is an extra language.
    w.lines(r.offLines);
    w.out.counted(r.onCaption1).counted(r.onCaption2);
    w.lines(r.onLines);
}

void write(RecordWriter &w, const GridElement &r)
{
    w.out.u8(35);
    w.head(r.head);
    w.out.u8(r.rows).u8(r.columns).u8(r.penWidth).u8(r.skipped1).u24(r.frameColour).u8(r.skipped2);
    w.out.u8(r.noFrame);
}

// Uses the bare box because three colours of its own follow, where a head would bring two.
void write(RecordWriter &w, const SegmentElement &r)
{
    w.out.u8(36);
    w.box(r.box);
    w.out.u24(r.background).u24(r.unlit).u24(r.lit).u8(r.mode).u8(r.areaFormat).u16(r.address);
    w.out.u16(r.digitsAndDecimals).u8(r.gap).u8(r.thickness).u8(r.transparent);
}

void write(RecordWriter &w, const HandElement &r)
{
    w.out.u8(37);
    w.head(r.head);
    w.out.u8(r.counterClockwise).u8(r.areaFormat).u16(r.address).u16(r.maximum).u16(r.minimum);
    w.out.u16(r.hubAndPen).u16(r.startAngle).u8(r.tipX).u8(r.tipY).u8(r.tail);
}

void write(RecordWriter &w, const LanguagePictureElement &r)
{
    w.out.u8(38);
    w.box(r.box);
    w.out.u24(r.keyColour).u8(r.picture).u8(r.opaque).u24(r.kept1).u24(r.kept2);
}

void write(RecordWriter &w, const SliderElement &r)
{
    w.out.u8(39);
    w.head(r.head);
    w.out.u24(r.thumb).u24(r.groove).u16(r.address).u8(r.areaFormat).u8(r.options);
    w.out.u32(r.maximum).u32(r.minimum).u8(r.orientation).u8(r.thumbSize).u16(r.step);
    w.out.u16(r.controlBit).u8(r.controlUse);
}

// Serves kinds 40 to 42. The options take 2 bytes here, against 1 in the state text, and the
// items' line numbers are not written, so the record is the same for any number of extra
// languages.
void write(RecordWriter &w, const ChoiceElement &r)
{
    w.out.u8(r.kind);
    w.head(r.head);
    w.out.u16(r.style).u16(r.options).u16(r.address).u16(r.controlBit).u8(r.controlUse);
    w.out.u8(static_cast<uint32_t>(r.items.size()));
    writeItemTexts(w, r.items);
}

void write(RecordWriter &w, const AlarmLineElement &r)
{
    w.out.u8(43);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaBit).u16(r.layout).u16(r.options);
}

void write(RecordWriter &w, const ArcElement &r)
{
    w.out.u8(44);
    w.head(r.head);
    w.out.u16(r.address).u8(r.areaFormat).u8(r.fillFromEnd).u8(r.options).u32(r.maximum).u32(r.minimum);
    w.out.u16(r.startAngle).u16(r.endAngle).u16(r.alarmPercents).u16(r.ringWidth);
    // Colours and switches are both written without a count, so the tick bytes at the end are
    // found only by knowing the sizes of the two lists.
    for (uint32_t colour : r.colours)
        w.out.u24(colour);
    for (uint8_t s : r.switches)
        w.out.u8(s);
    w.out.u8(r.majorTicks).u8(r.minorTicks);
}

void write(RecordWriter &w, const SoundElement &r)
{
    w.out.u8(45).u16(r.address).u8(r.areaBit).u8(r.repeat).u16(r.interval).u16(r.sound);
}

void write(RecordWriter &w, const QRCodeElement &r)
{
    w.out.u8(46);
    w.box(r.box);
    w.out.u16(r.address).u8(r.areaFormat).u8(r.moduleSize).u16(r.length);
}

// Neither a kind byte nor a length is added and the language count has no effect, so the caller
// has to supply a whole record, or a deliberately broken one.
void write(RecordWriter &w, const RawElement &r)
{
    w.out.raw(r.bytes);
}

std::vector<uint8_t> EncodeElement(const Element &element, int extraLanguages)
{
    RecordWriter w;
    w.extraLanguages = extraLanguages;
    // The generic lambda is compiled once for each alternative, and overload resolution then finds
    // the matching writer. A new record type therefore needs its own write function, declared in
    // the shared header.
    std::visit([&w](const auto &record) { write(w, record); }, element);
    return std::move(w.out.data);
}

} // namespace project_builder
