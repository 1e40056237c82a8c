// Records of the text, value and key kinds: 1, 2, 8, 9 and 31, 10 and 11, 34.
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// Different values for every member, so a head read from the wrong offset does not pass by chance.
const pb::Head kHead{.left = 1, .top = 2, .width = 3, .height = 4, .background = 0x112233, .foreground = 0x445566};

// Adds the fields of one kind to the head fields that the kinds in these tests share.
Fields head(Fields more) { return HeadFields(kHead, std::move(more)); }

TEST(TextKind, RecordsDecode)
{
    // The bound word is set although option bits 1 and 2 are clear. No Address is expected, so the
    // value shows up if the decoder takes it for present.
    const pb::TextElement plain{.head = kHead, .style = 0x0123, .options = 0x01, .boundWord = 0x7777,
                                .text1 = "Start", .text2 = "Begin", .lines = {7, 9}};
    pb::TextElement altColours = plain;
    // Bit 1 sets Opt2, and the bound word, the area byte and both colours then stand before the
    // texts. Bit 0 is clear now, so Flags is no longer listed.
    altColours.options = 0x02;
    altColours.boundWord = 0x1234;
    altColours.boundAreaBit = 0x35;
    altColours.altBackground = 0xAABBCC;
    altColours.altText = 0x010203;
    pb::TextElement visibleOnBit = altColours;
    // Bit 2 alone must be enough to bring the same block. A decoder that tested bit 1 only would
    // read the colours as text.
    visibleOnBit.options = 0x04;
    pb::TextElement longText = plain;
    // Ten characters more than are kept. That the second text is still Begin proves that the
    // surplus was consumed.
    longText.text1 = Repeat('a', 60);

    // The line numbers 7 and 9 go to Param3 and Param4, one for each extra language that the
    // project has. With one language more, only Param3 is filled.
    const KindCase cases[] = {
        {"option bits 1 and 2 clear: the texts follow the option byte", plain, 0,
         {head({{F::Style, 0x123}, {F::Flags, 1}}), {{T::Text1, "Start"}, {T::Text2, "Begin"}}}},
        {"alternative colours bring the bound bit and both colours", altColours, 0,
         {head({{F::Style, 0x123}, {F::Opt2, 1}, {F::Address, 0x1234}, {F::AreaFormat, 0x35},
                {F::Param1, 0xAABBCC}, {F::Param2, 0x010203}}),
          {{T::Text1, "Start"}, {T::Text2, "Begin"}}}},
        {"visible-on-bit brings them too; one extra language adds the lang-3 line", visibleOnBit, 1,
         {head({{F::Style, 0x123}, {F::Opt3, 1}, {F::Address, 0x1234}, {F::AreaFormat, 0x35},
                {F::Param1, 0xAABBCC}, {F::Param2, 0x010203}, {F::Param3, 7}}),
          {{T::Text1, "Start"}, {T::Text2, "Begin"}}}},
        {"two extra languages: both line numbers", plain, 2,
         {head({{F::Style, 0x123}, {F::Flags, 1}, {F::Param3, 7}, {F::Param4, 9}}),
          {{T::Text1, "Start"}, {T::Text2, "Begin"}}}},
        {"a text of 60 characters keeps 50 and is read to its end", longText, 0,
         {head({{F::Style, 0x123}, {F::Flags, 1}}), {{T::Text1, Repeat('a', 50)}, {T::Text2, "Begin"}}}},
    };
    for (const KindCase &c : cases) {
        // Adds the name of the case to each failure reported inside the loop.
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

TEST(RegisterKind, RecordsDecode)
{
    // The minimum is a signed 32-bit value: 0xFFFFFFF6 is expected as -10. Digits and decimals
    // share Param3 as its high and low byte, so 5 and 2 give 0x0502.
    const pb::RegisterElement display{.head = kHead, .address = 0x0100, .areaFormat = 0x21, .options = 0x02,
                                      .maximum = 1000, .minimum = 0xFFFFFFF6, .digits = 5, .decimals = 2,
                                      .style = 0x1100, .enableBit = 0x0203, .enableMode = 0x21,
                                      .bitWriteControl = 0x10, .bitWriteBit = 0x0ABC, .note = "kept",
                                      .lines = {1, 2}};
    // The fields that no option bit changes. Each case adds only what its own option byte brings.
    const auto displayFields = [](const Fields &more) {
        return Joined(head({{F::Address, 0x0100}, {F::AreaFormat, 0x21}, {F::Param1, 1000}, {F::Param2, -10},
                            {F::Param3, 0x0502}, {F::Style, 0x1100}, {F::Param4, 0x0203}, {F::Param5, 0x21}}),
                      more);
    };
    pb::RegisterElement entry = display;
    // Bit 0 allows entry, which makes the record go on after the enable mode. Bit 3 is the lowest
    // bit of Flags, so Flags is 1.
    entry.options = 0x09;
    pb::RegisterElement otherBlock = display;
    otherBlock.options = 0x01;
    // A block length without a known meaning: its bytes must be passed over, or the note behind
    // them would be read from the wrong place.
    otherBlock.blockLength = 5;
    pb::RegisterElement highBits = display;
    // Bit 2 gives Opt3 and the five bits above it give 0xFC >> 3 = 0x1F. Bit 0 is clear, so no
    // texts are expected.
    highBits.options = 0xFC;

    // The bit write is kept as text: control 0x10 and bit 0x0ABC become 0010 and 0ABC in Text2.
    // For the other block length Text2 is all zeros, not empty. Unlike the text kind, the line
    // numbers 1 and 2 reach no field; the language count only decides how many bytes are skipped.
    const KindCase cases[] = {
        {"entry off: the record ends after the enable mode, whatever the languages", display, 2,
         {displayFields({{F::Opt2, 1}})}},
        {"entry with a bit write of 3 bytes: hex4(x) + hex4(y)", entry, 0,
         {displayFields({{F::Opt1, 1}, {F::Flags, 1}}), {{T::Text2, "00100ABC"}, {T::ShortText2, "kept"}}}},
        {"another block length is skipped; the line numbers are skipped too", otherBlock, 2,
         {displayFields({{F::Opt1, 1}}), {{T::Text2, "00000000"}, {T::ShortText2, "kept"}}}},
        {"one extra language skips only the lang-3 line", entry, 1,
         {displayFields({{F::Opt1, 1}, {F::Flags, 1}}), {{T::Text2, "00100ABC"}, {T::ShortText2, "kept"}}}},
        {"option bits 3-7 become Flags, bit 2 the register maximum", highBits, 0,
         {displayFields({{F::Opt3, 1}, {F::Flags, 0x1F}})}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

TEST(FunKeyKind, RecordsDecode)
{
    // The area code, register address and write value are filled in here too, but must not reach
    // any field. Param1 stays 0x1234, without 0x5678 above it.
    const pb::FunctionKeyElement plain{.head = kHead, .style = 0x3010, .flags = 0x01, .targetScreen = 5,
                                       .systemFunction = 3, .functionNumber = 0x1234, .areaCode = 0x30,
                                       .registerAddress = 0x5678, .writeValue = 9, .keptByte = 1,
                                       .caption1 = "Go", .caption2 = "Los", .lines = {11, 12}};
    // Here the register operands count. The register address goes above the function number,
    // 0x0010 and 0x0042 giving 0x00100042, and the write value above the target screen, 0x0002 and
    // 7 giving 0x00020007. The area code becomes AreaFormat.
    pb::FunctionKeyElement operands = plain;
    operands.flags = 0x14;
    operands.targetScreen = 7;
    operands.systemFunction = 0;
    operands.functionNumber = 0x0042;
    operands.areaCode = 0x20;
    operands.registerAddress = 0x0010;
    operands.writeValue = 0x0002;
    operands.keptByte = 9;
    // The base for the cases without register operands. The line numbers go to Address and Param3
    // here, not to Param3 and Param4 as in the text kind, where Param4 is free of a system
    // function.
    const auto plainFields = head({{F::Style, 0x3010}, {F::Flags, 1}, {F::Param2, 5}, {F::Param4, 3},
                                   {F::Param1, 0x1234}});
    // Both captions are the same in every case: neither the operands nor the line numbers may
    // shift them.
    const std::vector<std::pair<T, std::string>> captions{{T::Text1, "Go"}, {T::Text2, "Los"}};

    const KindCase cases[] = {
        {"without register operands Param1 is the function number alone", plain, 0, {plainFields, captions}},
        {"register operands fill the high words of Param1 and Param2", operands, 0,
         {head({{F::Style, 0x3010}, {F::Flags, 0x14}, {F::Param2, 0x00020007}, {F::Param1, 0x00100042},
                {F::AreaFormat, 0x20}, {F::Opt3, 1}}),
          captions}},
        {"one extra language: the lang-3 line in Address", plain, 1,
         {head({{F::Style, 0x3010}, {F::Flags, 1}, {F::Param2, 5}, {F::Param4, 3}, {F::Param1, 0x1234},
                {F::Address, 11}}),
          captions}},
        {"two extra languages: the lang-4 line in Param3", plain, 2,
         {head({{F::Style, 0x3010}, {F::Flags, 1}, {F::Param2, 5}, {F::Param4, 3}, {F::Param1, 0x1234},
                {F::Address, 11}, {F::Param3, 12}}),
          captions}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

TEST(ChTextAndMonogramKinds, RecordsDecode)
{
    // Options 0x05 set bits 0 and 2. Bit 0 gives Opt1, and bit 2 is the lowest bit of Flags in
    // these kinds, so Flags is 1.
    const pb::CharacterElement text{.kind = 9, .head = kHead, .address = 0x0200, .length = 16, .options = 0x05,
                                    .style = 0x2011, .enableBit = 0x0033, .enableMode = 0x11};
    pb::CharacterElement mask = text;
    mask.kind = 31;
    // The length is expected unchanged as AreaFormat 1, although the mask covers two words.
    mask.length = 1;
    // Bits 2 to 5 set and bits 0 and 1 clear: 0x3C >> 2 = 0x0F, with neither Opt1 nor Opt2.
    mask.options = 0x3C;

    const KindCase cases[] = {
        {"character string: entry allowed, transparent", text, 2,
         {head({{F::Address, 0x0200}, {F::AreaFormat, 16}, {F::Opt1, 1}, {F::Flags, 1}, {F::Style, 0x2011},
                {F::Param4, 0x0033}, {F::Param5, 0x11}})}},
        {"letter mask of two words: option bits 2-7 are Flags", mask, 0,
         {head({{F::Address, 0x0200}, {F::AreaFormat, 1}, {F::Flags, 0x0F}, {F::Style, 0x2011},
                {F::Param4, 0x0033}, {F::Param5, 0x11}})}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

TEST(DateAndTimeKinds, RecordsDecode)
{
    // Date and time share one layout, and the format goes to AreaFormat. Bits 0 and 1 give Opt1
    // and Opt2 and leave nothing over for Flags.
    const pb::ClockElement date{.kind = 10, .head = kHead, .format = 2, .options = 0x03, .style = 0x1100};
    // The opposite pattern: only the upper six bits are set, so Flags is 0xFC >> 2 = 0x3F. The
    // register kind starts its Flags one bit higher.
    const pb::ClockElement time{.kind = 11, .head = kHead, .format = 3, .options = 0xFC, .style = 0x2200};
    const KindCase cases[] = {
        {"date with entry and weekday", date, 2,
         {head({{F::AreaFormat, 2}, {F::Opt1, 1}, {F::Opt2, 1}, {F::Style, 0x1100}})}},
        {"time: option bits 2-7 are Flags", time, 0,
         {head({{F::AreaFormat, 3}, {F::Flags, 0x3F}, {F::Style, 0x2200}})}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

TEST(BitManipulationKind, RecordsDecode)
{
    // Options 0x5B have bits 0, 1 and 3 set and a 5 in the upper four bits: Opt1, Opt2 and Param5
    // are expected as 1 and Param3 as 5. Flags does not hold option bits in this kind but the bit
    // index 0x0777. The digits 0102 belong to the first captions, so the line digits must be
    // appended after them and not replace them.
    const pb::BitButtonElement button{.head = kHead, .onBackground = 0x00FF00, .onText = 0x0000FF,
                                      .areaBit = 0x13, .address = 0x0040, .style = 0x3121, .options = 0x5B,
                                      .bitIndex = 0x0777, .picture = 3, .offCaption1 = "Off0102",
                                      .offCaption2 = "Aus", .offLines = {0x12, 0x34}, .onCaption1 = "On0102",
                                      .onCaption2 = "Ein", .onLines = {0x56, 0x78}};
    pb::BitButtonElement longCaption = button;
    // 46 characters and eight line digits make 54, four more than the text holds. The line of the
    // first extra language survives as 0012, that of the second is cut off.
    longCaption.offCaption1 = Repeat('x', 46);
    // The same in every case, as captions and languages touch only the texts.
    const auto fields = head({{F::Param1, 0x00FF00}, {F::Param2, 0x0000FF}, {F::AreaFormat, 0x13},
                              {F::Address, 0x0040}, {F::Style, 0x3121}, {F::Opt1, 1}, {F::Opt2, 1},
                              {F::Param5, 1}, {F::Param3, 5}, {F::Flags, 0x0777}, {F::Param4, 3}});

    const KindCase cases[] = {
        {"no extra languages: 0001 for both lines", button, 0,
         {fields, {{T::Text1, "Off010200010001"}, {T::ShortText1, "Aus"}, {T::Text2, "On010200010001"},
                   {T::ShortText2, "Ein"}}}},
        {"one extra language: the lang-3 line, 0001 for the other", button, 1,
         {fields, {{T::Text1, "Off010200120001"}, {T::ShortText1, "Aus"}, {T::Text2, "On010200560001"},
                   {T::ShortText2, "Ein"}}}},
        {"two extra languages: both lines appended", button, 2,
         {fields, {{T::Text1, "Off010200120034"}, {T::ShortText1, "Aus"}, {T::Text2, "On010200560078"},
                   {T::ShortText2, "Ein"}}}},
        {"a caption of 46 characters keeps 4 of its 8 line digits", longCaption, 2,
         {fields, {{T::Text1, Repeat('x', 46) + "0012"}, {T::ShortText1, "Aus"}, {T::Text2, "On010200560078"},
                   {T::ShortText2, "Ein"}}}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

} // namespace
} // namespace screen_model_test
