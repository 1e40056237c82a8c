// Records of the gauges, sliders and the alarm line: kinds 32, 36, 37, 39, 43, 44.
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// Shared by the records that begin with a common head; the segment display has its own box and
// colours instead.
const pb::Head kHead{.left = 5, .top = 6, .width = 200, .height = 150, .background = 0x707070,
                     .foreground = 0x808080};

// Puts the fields expected from kHead in front of a test's own, so each test lists only what its
// kind adds.
Fields head(Fields more) { return HeadFields(kHead, std::move(more)); }

// The option byte 0x2F holds two things: its low four bits switch on Opt1, Opt2, Opt3 and the tick
// labels, and its high four bits give area 2 in Param2. With 0x00 the labels character in Text2
// becomes 0, while the rest of the text stays the same.
TEST(MeterKind, RecordsDecode)
{
    const pb::MeterElement meter{.head = kHead, .needle = 0xFF0000, .address = 0x0100, .maximum = 200, .minimum = 10,
                                 .majorTicks = 6, .minorTicks = 4, .title = "RPM", .options = 0x2F,
                                 .markPercent = 0x4B, .colours = {0x111111, 0x222222, 0x333333, 0x444444},
                                 .lowZone = 0x14, .highZone = 0x1E, .labelDigits = 3, .decimalsAndGradient = 0x52,
                                 .lastTickValue = 0x00C8, .firstTickValue = 0x000A};
    pb::MeterElement plain = meter;
    plain.options = 0x00;
    const Fields common{{F::Address, 0x0100}, {F::Param3, 200}, {F::Style, 10}, {F::AreaFormat, 6}, {F::Param5, 4}};
    // 1-6 needle, 7-8 mark, 9-32 colours, 33-36 zones, 37 labels, 38 digits, 39 decimals, 40-47 ends, 48 gradient.
    const std::string dial = "FF0000" "4B" "111111" "222222" "333333" "444444" "14" "1E";
    // The byte 0x52 is split: its low half, 2, is the decimals and follows the label digits, while
    // its high half, 5, is the gradient and closes the text. The tick values are four hexadecimal
    // digits each, so 200 is 00C8.
    const std::string ends = "3" "2" "00C8" "000A" "5";
    Fields all = head(common);
    all.insert(all.end(), {{F::Opt1, 1}, {F::Opt2, 1}, {F::Opt3, 1}, {F::Param2, 2}});
    const KindCase cases[] = {
        {"arc, mark, zones, tick labels, area 2", meter, 2,
         {all, {{T::Text1, "RPM"}, {T::Text2, dial + "1" + ends}}}},
        {"option byte 0: no labels, area 0", plain, 0, {head(common), {{T::Text1, "RPM"}, {T::Text2, dial + "0" + ends}}}},
    };
    CheckKindCases(cases);
}

TEST(DrawLEDKind, RecordsDecode)
{
    const pb::SegmentElement led{.box = {1, 2, 3, 4}, .background = 0x000001, .unlit = 0x000002, .lit = 0x000003,
                                 .mode = 2, .areaFormat = 0x11, .address = 0x0055, .digitsAndDecimals = 0x0502,
                                 .gap = 3, .thickness = 4, .transparent = 1};
    pb::SegmentElement opaque = led;
    // 2 instead of 0 shows that only the value 1 means transparent, not any value other than zero.
    opaque.transparent = 2;
    // The digits and decimals stay packed in Param3 as 0x0502; decoding does not split them.
    const Fields common{{F::Left, 1}, {F::Top, 2}, {F::Width, 3}, {F::Height, 4}, {F::BackColor, 1},
                        {F::ForeColor, 2}, {F::Param1, 3}, {F::Param5, 2}, {F::AreaFormat, 0x11},
                        {F::Address, 0x0055}, {F::Param3, 0x0502}, {F::Style, 3}, {F::Param4, 4}};
    Fields transparent = common;
    transparent.push_back({F::Opt2, 1});
    const KindCase cases[] = {
        {"transparent byte 1", led, 2, {transparent}},
        {"any other byte: opaque", opaque, 0, {common}},
    };
    CheckKindCases(cases);
}

TEST(HandKind, RecordsDecode)
{
    const pb::HandElement hand{.head = kHead, .counterClockwise = 1, .areaFormat = 0x20, .address = 0x0066,
                               .maximum = 360, .minimum = 0, .hubAndPen = 0x0305, .startAngle = 0xFFA6, .tipX = 40,
                               .tipY = 2, .tail = 10};
    pb::HandElement clockwise = hand;
    // As with the segment display, 2 shows that only the value 1 sets the flag in Opt2.
    clockwise.counterClockwise = 2;
    // The start angle 0xFFA6 is -90 as a signed 16-bit number, but Style keeps it as the unsigned
    // 65446. Code that uses the angle has to restore the sign itself.
    const Fields common = head({{F::AreaFormat, 0x20}, {F::Address, 0x0066}, {F::Param1, 360}, {F::Param3, 0x0305},
                                {F::Style, 0xFFA6}, {F::Flags, 40}, {F::Param4, 2}, {F::Param5, 10}});
    Fields counter = common;
    counter.push_back({F::Opt2, 1});
    const KindCase cases[] = {
        {"direction byte 1: counter-clockwise", hand, 2, {counter}},
        {"direction byte 2: clockwise", clockwise, 0, {common}},
    };
    CheckKindCases(cases);
}

TEST(TrackBarKind, RecordsDecode)
{
    const pb::SliderElement slider{.head = kHead, .thumb = 0x101010, .groove = 0x202020, .address = 0x0077,
                                   .areaFormat = 0x21, .options = 0x0F, .maximum = 1000, .minimum = 5,
                                   .orientation = 3, .thumbSize = 12, .step = 0x8005, .controlBit = 0x30,
                                   .controlUse = 1};
    pb::SliderElement plain = slider;
    // Of the option bits only bit 0 is left, which sets Opt3. Bit 3, the step mode, is now off.
    plain.options = 0x01;
    plain.step = 0xFFFF;
    const Fields common{{F::Address, 0x0077}, {F::AreaFormat, 0x21}, {F::Param1, 1000}, {F::Param2, 5},
                        {F::Param3, 3}, {F::Style, 12}, {F::Param4, 0x30}, {F::Param5, 1}};
    // Flags carries the step in its low 15 bits and the step mode in bit 15. With the mode on,
    // 0x8005 gives step 5 plus the bit, 0x8005 again. With it off, 0xFFFF loses its top bit and
    // gives 0x7FFF, so a large step cannot be mistaken for the mode.
    Fields all = head(common);
    all.insert(all.end(), {{F::Opt1, 1}, {F::Opt2, 1}, {F::Opt3, 1}, {F::Flags, 0x8005}});
    Fields one = head(common);
    one.insert(one.end(), {{F::Opt3, 1}, {F::Flags, 0x7FFF}});
    const std::vector<std::pair<T, std::string>> colours{{T::Text2, "101010202020"}};
    const KindCase cases[] = {
        {"step mode in Flags bit 15 over the step", slider, 2, {all, colours}},
        {"no step mode: the step's bit 15 is dropped", plain, 0, {one, colours}},
    };
    CheckKindCases(cases);
}

TEST(AlarmMessageKind, RecordsDecode)
{
    // The layout word is read as four hexadecimal digits. For 0x1234 they are Style 1, font 2, a
    // width digit 3 and Param1 4. Param2 is the width digit plus one, times the font's character
    // width: (3 + 1) * 8 = 32.
    const pb::AlarmLineElement line{.head = kHead, .address = 0x0088, .areaBit = 0x23, .layout = 0x1234,
                                    .options = 0x000F};
    pb::AlarmLineElement bigFont = line;
    // Font 15 lies past the last table entry, so the width comes from the last step: (0 + 1) * 160
    // = 160. Param3 still keeps the 15 from the record.
    bigFont.layout = 0x0F00;
    bigFont.options = 0;
    pb::AlarmLineElement fontOne = bigFont;
    // Font 1 with width digit 2. With table start 0, font 1 is 17 wide, so Param2 is (2 + 1) * 17
    // = 51.
    fontOne.layout = 0x0120;
    const Fields bit{{F::Address, 0x0088}, {F::AreaFormat, 0x23}};
    auto fields = [&](const Fields &more) { return Joined(head(bit), more); };
    const KindCase cases[] = {
        // Font table start 3 gives character width 8 to font 2.
        {"m = 0x1234 with width 8 for font 2", line, 0,
         {fields({{F::Style, 1}, {F::Param3, 2}, {F::Param2, 32}, {F::Param1, 4}, {F::Opt1, 1}, {F::Opt2, 1},
                  {F::Opt3, 1}, {F::Flags, 1}})},
         3},
        {"font index 15 is taken as the last font step", bigFont, 2,
         {fields({{F::Param3, 15}, {F::Param2, 160}})}, 3},
        {"font table start 0: font 1 is 17 wide", fontOne, 0, {fields({{F::Param3, 1}, {F::Param2, 3 * 17}})}, 0},
    };
    CheckKindCases(cases);
}

TEST(FanKind, RecordsDecode)
{
    // The minimum 0xFFFFFFFF is read as a signed 32-bit number and becomes -1, while the start
    // angle 0xFF88, which is -120 in 16 bits, stays unsigned in Param3. Text2 has 25 characters:
    // three colours of 6, three switches of 1 and two tick counts of 2 hexadecimal digits, so 10
    // minor ticks are written 0A.
    const pb::ArcElement arc{.head = kHead, .address = 0x0099, .areaFormat = 0x11, .fillFromEnd = 1, .options = 0x07,
                             .maximum = 100, .minimum = 0xFFFFFFFF, .startAngle = 0xFF88, .endAngle = 120,
                             .alarmPercents = 0x5A0A, .ringWidth = 20, .colours = {0xFF0000, 0x0000FF, 0x000000},
                             .switches = {1, 0, 1}, .majorTicks = 5, .minorTicks = 0x0A};
    const KindCase cases[] = {
        {"ring, limits, angles and the 25 characters of Text2", arc, 2,
         {head({{F::Address, 0x0099}, {F::AreaFormat, 0x11}, {F::Param5, 1}, {F::Opt1, 1}, {F::Opt2, 1},
                {F::Opt3, 1}, {F::Param1, 100}, {F::Param2, -1}, {F::Param3, 0xFF88}, {F::Style, 120},
                {F::Flags, 0x5A0A}, {F::Param4, 20}}),
          {{T::Text2, "FF0000" "0000FF" "000000" "1" "0" "1" "05" "0A"}}}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test
