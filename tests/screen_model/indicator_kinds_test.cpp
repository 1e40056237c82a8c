// Records of the indicators and pictures: kinds 3, 5, 6, 16, 17, 18, 38, 45, 46.
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// The six values all differ, so a head field decoded into the wrong place cannot pass by chance.
const pb::Head kHead{.left = 10, .top = 20, .width = 30, .height = 40, .background = 0xA1A2A3,
                     .foreground = 0xB1B2B3};

Fields head(Fields more) { return HeadFields(kHead, std::move(more)); }

// The mode byte decides what is expected beyond the head. Bit 2 brings the two texts (0x05, 0x07,
// 0x5C) and bit 3 the visibility bit in Style (0x5C). The high nibble lands in Flags: 0x32 gives
// 3, 0x5C gives 5. Whatever a case leaves out must be 0 or empty, which is how absent texts are
// checked.
TEST(LampKind, RecordsDecode)
{
    const pb::LampElement bare{.head = kHead, .address = 0x0010, .areaBit = 0x23, .mode = 0x00, .flash = 0,
                               .visibilityBit = 0x0099, .offText = "AUS", .onText = "EIN"};
    const Fields bit{{F::Address, 0x0010}, {F::AreaFormat, 0x23}};
    const auto with = [&](const Fields &more) { return head(Joined(bit, more)); };
    // The flash value is halved and then multiplied by 5 for Param4: 4 gives 2 and so 10 ticks, 3
    // gives 1 and so 5 ticks, with its bit 0 setting Opt2. The row of lamps and shape 7 keep the
    // halved value as it is (4 gives 2, 2 gives 1) and leave Opt3 at 0.
    auto lamp = [&](uint8_t mode, uint8_t flash) {
        pb::LampElement l = bare;
        l.mode = mode;
        l.flash = flash;
        return l;
    };

    const KindCase cases[] = {
        {"m bits 2 and 3 clear: no visibility bit and no texts", bare, 2, {with({})}},
        {"an ellipse with flash value 4 flashes every 10 ticks", lamp(0x00, 4), 0,
         {with({{F::Opt3, 1}, {F::Param4, 10}})}},
        {"a row of lamps keeps count and gap, and does not flash", lamp(0x32, 4), 0,
         {with({{F::Param5, 0x32}, {F::Flags, 3}, {F::Param4, 2}})}},
        {"text lamp with visibility bit, inverted and flashing: Param5 keeps the low nibble",
         lamp(0x5C, 0x03), 0,
         {with({{F::Param5, 0x0C}, {F::Flags, 5}, {F::Opt2, 1}, {F::Param4, 5}, {F::Opt3, 1},
                {F::Style, 0x0099}}),
          {{T::Text1, "AUS"}, {T::Text2, "EIN"}}}},
        {"picture lamp: shape 5 carries its texts", lamp(0x05, 0), 0,
         {with({{F::Param5, 5}}), {{T::Text1, "AUS"}, {T::Text2, "EIN"}}}},
        {"shape 7 never flashes", lamp(0x07, 2), 0,
         {with({{F::Param5, 7}, {F::Param4, 1}}), {{T::Text1, "AUS"}, {T::Text2, "EIN"}}}},
    };
    CheckKindCases(cases);
}

// Both register addresses are expected in Param3 and Flags whatever the option bits say. Options
// 0x05 has bits 0 and 2 set, for Opt1 and Opt2; 0x02 has bit 1 alone, for Opt3.
TEST(VirgateKind, RecordsDecode)
{
    const pb::BarElement bar{.head = kHead, .address = 0x0300, .areaFormat = 0x11, .style = 0x0208,
                             .maximum = 100000, .minimum = 0xFFFFFF9C, .options = 0x05,
                             .maximumRegister = 0x0400, .minimumRegister = 0x0402};
    pb::BarElement minimumFromRegister = bar;
    minimumFromRegister.options = 0x02;
    // The minimum is signed: 0xFFFFFF9C is 2^32 - 100, so Param2 must read -100.
    const Fields common{{F::Address, 0x0300}, {F::AreaFormat, 0x11}, {F::Style, 0x0208}, {F::Param1, 100000},
                        {F::Param2, -100}, {F::Param3, 0x0400}, {F::Flags, 0x0402}};
    auto with = [&](const Fields &more) { return head(Joined(common, more)); };
    const KindCase cases[] = {
        {"maximum from a register and shown on a bit", bar, 1, {with({{F::Opt1, 1}, {F::Opt2, 1}})}},
        {"option bit 1 is the register minimum, in Opt3", minimumFromRegister, 0, {with({{F::Opt3, 1}})}},
    };
    CheckKindCases(cases);
}

// Picture numbers are expected as joined hexadecimal text of at least three digits, 16 numbers to
// a text field, so picture 20 reads 014. The record has no foreground colour, so ForeColor must
// stay 0.
TEST(BmpKind, RecordsDecode)
{
    pb::PictureElement twenty{.box = {5, 6, 7, 8}, .background = 0x123456, .options = 0x1F, .xRegister = 5,
                              .yRegister = 6, .visibilityBit = 7, .registerArea = 0x20, .address = 0x0500};
    for (uint16_t p = 1; p <= 20; ++p)
        twenty.pictures.push_back(p);
    pb::PictureElement none = twenty;
    none.pictures.clear();
    // 0xE0 sets bits 5 to 7 alone, so Flags, Opt1 and Opt2 must all be 0 here.
    none.options = 0xE0;
    pb::PictureElement wide = twenty;
    // 0x1ABC takes four digits, giving 1ABC002. The first three characters of that read 0x1AB, the
    // value expected in Param4.
    wide.pictures = {0x1ABC, 2};
    pb::PictureElement forty = twenty;
    // Equal numbers make both full texts the same, 48 characters each. The last eight numbers
    // appear in neither, yet AreaFormat still counts 40.
    forty.pictures.assign(40, 0x00F);

    const Fields common{{F::Left, 5}, {F::Top, 6}, {F::Width, 7}, {F::Height, 8}, {F::BackColor, 0x123456},
                        {F::Param1, 5}, {F::Param2, 6}, {F::Param3, 7}, {F::Style, 0x20}, {F::Address, 0x0500}};
    auto with = [&](const Fields &more) { return Joined(common, more); };
    // Of 0x1F, bits 2 and 3 go to Opt1 and Opt2; the rest, 0x1F - 0x0C = 0x13, stays in Flags.
    const Fields options{{F::Flags, 0x13}, {F::Opt1, 1}, {F::Opt2, 1}};
    auto withOptions = [&](const Fields &more) { return Joined(with(options), more); };

    const KindCase cases[] = {
        {"20 pictures: 16 numbers in Text1, 4 in Text2", twenty, 0,
         {withOptions({{F::AreaFormat, 20}, {F::Param4, 1}}),
          {{T::Text1, "00100200300400500600700800900A00B00C00D00E00F010"}, {T::Text2, "011012013014"}}}},
        {"no pictures: first picture 0; option bits 5-7 are dropped", none, 0, {with({})}},
        {"a number of four digits shifts the rest; Param4 reads three", wide, 0,
         {withOptions({{F::AreaFormat, 2}, {F::Param4, 0x1AB}}), {{T::Text1, "1ABC002"}}}},
        {"40 pictures keep the first 32 and are read to the end", forty, 0,
         {withOptions({{F::AreaFormat, 40}, {F::Param4, 0x00F}}),
          {{T::Text1, [] { std::string s; for (int i = 0; i < 16; ++i) s += "00F"; return s; }()},
           {T::Text2, [] { std::string s; for (int i = 0; i < 16; ++i) s += "00F"; return s; }()}}}},
    };
    CheckKindCases(cases);
}

// The step time fits (speed + 1) * 5 ticks: 3 gives 20, and 51 gives 260, of which one byte keeps
// 260 - 256 = 4. The 0xEE in skipped is listed in no case, so the check fails if it reaches a
// field.
TEST(FlowBlockKind, RecordsDecode)
{
    const pb::FlowElement flow{.head = kHead, .direction = 2, .address = 0x0600, .areaBit = 0x14, .options = 0x03,
                               .visibilityBit = 0x0011, .speed = 3, .gradients = 1,
                               .trackColours = "FF000000FF000000FF", .skipped = 0xEE, .blocks = 6};
    pb::FlowElement fast = flow;
    fast.speed = 51;
    fast.options = 0;
    const Fields common{{F::Param3, 2}, {F::Address, 0x0600}, {F::AreaFormat, 0x14}, {F::Style, 0x0011},
                        {F::Flags, 1}, {F::Param4, 6}};
    auto with = [&](const Fields &more) { return head(Joined(common, more)); };
    const KindCase cases[] = {
        {"speed 3 steps every 20 ticks; the tick counters start at 0", flow, 2,
         {with({{F::Opt1, 1}, {F::Opt2, 1}, {F::Param5, 20}}), {{T::Text2, "FF000000FF000000FF"}}}},
        {"Param5 is one byte: speed 51 wraps to 4", fast, 0,
         {with({{F::Param5, 4}}), {{T::Text2, "FF000000FF000000FF"}}}},
    };
    CheckKindCases(cases);
}

// The record has no geometry or colours, so those fields must stay 0. The four words differ, so an
// exchange among Param3, Style, Flags and Param4 shows.
TEST(Ignored17Kind, RecordsDecode)
{
    const pb::Kind17Element one{.first = 9, .second = 1, .address = 0x0700, .areaFormat = 0x15, .w1 = 0x1111,
                                .w2 = 0x2222, .w3 = 0x3333, .w4 = 0x4444};
    pb::Kind17Element two = one;
    two.second = 2;
    const Fields common{{F::Param5, 9}, {F::Address, 0x0700}, {F::AreaFormat, 0x15}, {F::Param3, 0x1111},
                        {F::Style, 0x2222}, {F::Flags, 0x3333}, {F::Param4, 0x4444}};
    Fields withOpt1 = common;
    withOpt1.push_back({F::Opt1, 1});
    const KindCase cases[] = {
        {"second byte 1 sets Opt1", one, 2, {withOpt1}},
        {"any other second byte leaves it 0", two, 0, {common}},
    };
    CheckKindCases(cases);
}

// With bit 15 as the switch, address 0x0123 travels as 0x8123 and visibility 0x0042 as 0x8042.
// Address and Style must come out without that bit; the switches show up as Opt1 and Opt2.
TEST(GifKind, RecordsDecode)
{
    const pb::GifElement running{.left = 10, .top = 20, .address = 0x0123, .runsOnBit = true, .areaBit = 0x16,
                                 .visibility = 0x0042, .visibilityByBit = true, .picture = 7};
    pb::GifElement always = running;
    always.runsOnBit = false;
    always.visibilityByBit = false;
    const Fields common{{F::Left, 10}, {F::Top, 20}, {F::Address, 0x0123}, {F::AreaFormat, 0x16},
                        {F::Style, 0x0042}, {F::Param4, 7}};
    Fields flagged = common;
    flagged.insert(flagged.end(), {{F::Opt1, 1}, {F::Opt2, 1}});
    const KindCase cases[] = {
        {"bit 15 of the address and of the style are the two switches", running, 2, {flagged}},
        {"without them", always, 0, {common}},
    };
    CheckKindCases(cases);
}

// There is no address in this record, so Address and AreaFormat must be 0, while the two kept
// values go to Param1 and Param2.
TEST(StaticTextKind, RecordsDecode)
{
    const pb::LanguagePictureElement picture{.box = {1, 2, 3, 4}, .keyColour = 0xFFFFFF, .picture = 4,
                                             .opaque = 1, .kept1 = 0x010203, .kept2 = 0x040506};
    const KindCase cases[] = {
        {"language picture with its kept colours", picture, 2,
         {{{F::Left, 1}, {F::Top, 2}, {F::Width, 3}, {F::Height, 4}, {F::BackColor, 0xFFFFFF}, {F::Param4, 4},
           {F::Param5, 1}, {F::Param1, 0x010203}, {F::Param2, 0x040506}}}},
    };
    CheckKindCases(cases);
}

// Style holds the interval times 10 in 16 bits: 6553 gives 65530 and still fits, 7000 gives 70000
// - 65536 = 4464. It is expected even with repeat 0. Opt3 is a flag, so repeat 2 gives 1.
TEST(SoundKind, RecordsDecode)
{
    const pb::SoundElement repeating{.address = 0x0800, .areaBit = 0x17, .repeat = 2, .interval = 3, .sound = 9};
    pb::SoundElement once = repeating;
    once.repeat = 0;
    once.interval = 7000;
    const KindCase cases[] = {
        {"an interval of 3 repeats every 30 ticks", repeating, 2,
         {{{F::Address, 0x0800}, {F::AreaFormat, 0x17}, {F::Opt3, 1}, {F::Style, 30}, {F::Param4, 9}}}},
        {"repeat byte 0; an interval past 6553 wraps in 16 bits", once, 0,
         {{{F::Address, 0x0800}, {F::AreaFormat, 0x17}, {F::Style, 70000 % 65536}, {F::Param4, 9}}}},
    };
    CheckKindCases(cases);
}

// BackColor and ForeColor are left out of the list and must therefore be 0; the string length is
// expected in Param3.
TEST(QRCodeKind, RecordsDecode)
{
    const pb::QRCodeElement code{.box = {100, 50, 80, 80}, .address = 0x0900, .areaFormat = 0x20, .moduleSize = 4,
                                 .length = 40};
    const KindCase cases[] = {
        {"geometry without colours, then the string", code, 2,
         {{{F::Left, 100}, {F::Top, 50}, {F::Width, 80}, {F::Height, 80}, {F::Address, 0x0900},
           {F::AreaFormat, 0x20}, {F::Param5, 4}, {F::Param3, 40}}}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test
