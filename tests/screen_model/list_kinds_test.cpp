// Records of the list kinds with texts in their region: kinds 7, 19, 33, 40 to 42. Each lands in
// slot 135, whose region is text-table entries 1..200 (100 items per language).
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

const pb::Head kHead{.left = 11, .top = 12, .width = 13, .height = 14, .background = 0x0C0D0E,
                     .foreground = 0x0F1011};

// Unlisted fields are compared with 0, so each case has to name the head fields too; this adds
// them.
Fields head(Fields more) { return HeadFields(kHead, std::move(more)); }

// A text of n characters that shows where each piece of 30 begins.
std::string numbered(size_t n)
{
    // 65 characters give 30 of A, 30 of B and 5 of C, so a piece that is lost or shifted shows.
    // The letters repeat after 26 pieces, or 780 characters.
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>('A' + (i / 30) % 26);
    return text;
}

// Cuts text into the entries it should fill, at most count of them. With 65 characters the third
// piece starts at 60 and holds the last 5. The loop stops at the end of the text because
// checkEntries ignores empty entries in the table, so an empty one listed here could never match.
Entries pieces(const std::string &text, int firstEntry, int count)
{
    Entries entries;
    for (int piece = 0; piece < count && static_cast<size_t>(piece) * 30 < text.size(); ++piece)
        entries.push_back({firstEntry + piece, text.substr(static_cast<size_t>(piece) * 30, 30)});
    return entries;
}

// Each item text is expected with a line number of four hexadecimal digits behind it. Language 1
// fills entries from 1 and language 2 from 101. Without extra languages both get 0001; the first
// extra language brings the item's first line value to language 1 (0x10 gives Off0010), the second
// brings the other to language 2 (0x20 gives Aus0020). The tags are expected nowhere.
TEST(DTextKind, RecordsDecode)
{
    const pb::StateTextElement two{
        .head = kHead, .address = 0x0A00, .options = 0x06, .style = 0x1100,
        .items = {{.tag1 = 1, .text1 = "Off", .tag2 = 2, .text2 = "Aus", .lines = {0x10, 0x20}},
                  {.tag1 = 3, .text1 = "On", .tag2 = 4, .text2 = "Ein", .lines = {0x11, 0x21}}},
        .enableBit = 0x0005, .enableMode = 0x21, .note1 = "n1", .note2 = "n2", .lines = {3, 4}};
    // Options 0x06 sets bits 1 and 2, which show up as Opt2 and Flags.
    const Fields twoFields = head({{F::Address, 0x0A00}, {F::Opt2, 1}, {F::Flags, 1}, {F::Style, 0x1100},
                                   {F::AreaFormat, 2}, {F::Param4, 5}, {F::Param5, 0x21}});
    pb::StateTextElement stepping = two;
    stepping.options = 0x01;
    const Fields steppingFields = head({{F::Address, 0x0A00}, {F::Opt1, 1}, {F::Style, 0x1100}, {F::AreaFormat, 2},
                                        {F::Param4, 5}, {F::Param5, 0x21}, {F::Param1, 3}, {F::Param2, 4}});
    pb::StateTextElement longItem = two;
    // 28 characters and 0001 make 32, but an entry holds 30, so the last two digits are cut.
    longItem.items = {{.text1 = Repeat('x', 28), .text2 = "y"}};
    pb::StateTextElement tooMany = two;
    // One item more than a language has room for. A 101st text of language 1 would land on entry
    // 101, the first of language 2, so that entry must still read j0001. AreaFormat keeps the full
    // count of 101.
    tooMany.items.assign(101, {.text1 = "i", .text2 = "j"});
    Entries hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred.push_back({i, "i0001"});
        hundred.push_back({100 + i, "j0001"});
    }

    const KindCase cases[] = {
        {"no extra languages: 0001 appended to every item in both languages", two, 0,
         {twoFields, {}, {{1, "Off0001"}, {2, "On0001"}, {101, "Aus0001"}, {102, "Ein0001"}}}},
        {"one extra language: lang-3 lines on the language-1 items", two, 1,
         {twoFields, {}, {{1, "Off0010"}, {2, "On0011"}, {101, "Aus0001"}, {102, "Ein0001"}}}},
        {"two extra languages: lang-4 lines on the language-2 items", two, 2,
         {twoFields, {}, {{1, "Off0010"}, {2, "On0011"}, {101, "Aus0020"}, {102, "Ein0021"}}}},
        {"stepping brings the kept tail with its lines", stepping, 2,
         {steppingFields, {{T::ShortText1, "n1"}, {T::ShortText2, "n2"}},
          {{1, "Off0010"}, {2, "On0011"}, {101, "Aus0020"}, {102, "Ein0021"}}}},
        {"stepping without extra languages: no lines in the tail", stepping, 0,
         {head({{F::Address, 0x0A00}, {F::Opt1, 1}, {F::Style, 0x1100}, {F::AreaFormat, 2}, {F::Param4, 5},
                {F::Param5, 0x21}}),
          {{T::ShortText1, "n1"}, {T::ShortText2, "n2"}},
          {{1, "Off0001"}, {2, "On0001"}, {101, "Aus0001"}, {102, "Ein0001"}}}},
        {"an item of 28 characters keeps 2 of its 4 line digits", longItem, 0,
         {head({{F::Address, 0x0A00}, {F::Opt2, 1}, {F::Flags, 1}, {F::Style, 0x1100}, {F::AreaFormat, 1},
                {F::Param4, 5}, {F::Param5, 0x21}}),
          {},
          {{1, Repeat('x', 28) + "00"}, {101, "y0001"}}}},
        {"101 items: the region keeps 100 per language, the record is read to its end", tooMany, 0,
         {head({{F::Address, 0x0A00}, {F::Opt2, 1}, {F::Flags, 1}, {F::Style, 0x1100}, {F::AreaFormat, 101},
                {F::Param4, 5}, {F::Param5, 0x21}}),
          {},
          hundred}},
    };
    CheckKindCases(cases);
}

// The three records differ only in their text, so they share one list of fields. Flags keeps the
// whole byte 0x15 although Opt1 is set as well, and Param5 takes 0x45 undivided.
TEST(MemoKind, RecordsDecode)
{
    const pb::MemoElement shortText{.head = kHead, .style = 0x1234, .spacingAndLanguage = 0x45, .flags = 0x15,
                                    .memoNumber = 3, .testWord = 0x0100, .testValue = 7, .kept1 = 0x1111,
                                    .kept2 = 0x2222, .kept3 = 0x3333, .text = "hello"};
    const Fields fields = head({{F::Style, 0x1234}, {F::Param5, 0x45}, {F::Flags, 0x15}, {F::Opt1, 1},
                                {F::Param3, 3}, {F::Address, 0x0100}, {F::AreaFormat, 7}, {F::Param4, 0x1111},
                                {F::Param1, 0x2222}, {F::Param2, 0x3333}});
    pb::MemoElement pieces65 = shortText;
    pieces65.text = numbered(65);
    pb::MemoElement tooLong = shortText;
    // The region holds 200 * 30 = 6000 characters, so the last 100 are dropped. The cursor must
    // still pass them, or the sentinel behind the record would be misread.
    tooLong.text = numbered(6100);

    const KindCase cases[] = {
        {"a short text in the first entry", shortText, 2, {fields, {}, {{1, "hello"}}}},
        {"65 characters in pieces of 30, the last holding the rest", pieces65, 0,
         {fields, {}, pieces(pieces65.text, 1, 3)}},
        {"a text past 6000 characters fills the region and is read to its end", tooLong, 0,
         {fields, {}, pieces(tooLong.text, 1, 200)}},
    };
    CheckKindCases(cases);
}

// Each language has ten entries, so the texts start at entries 1, 11, 21 and 31. The struct always
// holds four texts; the number of extra languages decides how many are expected.
TEST(GallopLampKind, RecordsDecode)
{
    const pb::MarqueeElement marquee{.head = kHead, .style = 0x0210, .delay = 5, .step = 2,
                                     .texts = {"Hello", "Hallo", "L3", "L4"}};
    const Fields fields = head({{F::Style, 0x0210}, {F::Address, 5}, {F::AreaFormat, 2}});
    pb::MarqueeElement longText = marquee;
    longText.texts[0] = numbered(320);
    // 320 characters would need eleven pieces, and the eleventh would fall on entry 11. The limit
    // of ten keeps that entry for the language-2 text.
    Entries longEntries = pieces(longText.texts[0], 1, 10);
    longEntries.push_back({11, "Hallo"});

    const KindCase cases[] = {
        {"no extra languages: the record ends after the language-2 text", marquee, 0,
         {fields, {}, {{1, "Hello"}, {11, "Hallo"}}}},
        {"one extra language: language 3 from entry 21", marquee, 1,
         {fields, {}, {{1, "Hello"}, {11, "Hallo"}, {21, "L3"}}}},
        {"two extra languages: language 4 from entry 31", marquee, 2,
         {fields, {}, {{1, "Hello"}, {11, "Hallo"}, {21, "L3"}, {31, "L4"}}}},
        {"a text of 320 characters keeps ten pieces, 300 characters", longText, 0, {fields, {}, longEntries}},
    };
    CheckKindCases(cases);
}

// Three kinds share this record. Param2 repeats the low byte of the style, 0x1250 giving 0x50.
// Options 0x0301 gives Opt1 from its low byte and Flags 3 from its high byte. Item texts already
// end in digits here, so a line number added by mistake would show; the tags are expected nowhere.
TEST(DropDownAndMultiStateKinds, RecordsDecode)
{
    const pb::ChoiceElement dropDown{
        .kind = 40, .head = kHead, .style = 0x1250, .options = 0x0301, .address = 0x0B00, .controlBit = 0x22,
        .controlUse = 1,
        .items = {{.tag1 = 9, .text1 = "Red0005", .tag2 = 9, .text2 = "Rot0006"},
                  {.text1 = "Blue0007", .text2 = "Blau0008"}}};
    const Fields dropDownFields = head({{F::Style, 0x1250}, {F::Param2, 0x50}, {F::Opt1, 1}, {F::Flags, 3},
                                        {F::Address, 0x0B00}, {F::Param4, 0x22}, {F::Param5, 1}, {F::AreaFormat, 2}});
    // Options 0x0004 turns on bit mode, expected as Opt3, and clears what gave Opt1 and Flags in
    // the drop-down case. Everything else comes from dropDown.
    auto bitMode = [&](uint8_t kind, int items) {
        pb::ChoiceElement c = dropDown;
        c.kind = kind;
        c.options = 0x0004;
        c.items.assign(static_cast<size_t>(items), {.text1 = "00010002x", .text2 = "00030004y"});
        return c;
    };
    // The highest item value is passed in, not computed, so the test does not repeat the decoder's
    // arithmetic. 16 and 20 items both expect 65535 / 2 = 32767. With no items AreaFormat is
    // listed as 0, which compares the same as leaving it out.
    auto bitModeFields = [&](int items, int64_t highest) {
        Fields fields = head({{F::Style, 0x1250}, {F::Param2, 0x50}, {F::Opt3, 1}, {F::Address, 0x0B00},
                              {F::Param4, 0x22}, {F::Param5, 1}, {F::AreaFormat, items}});
        if (highest != 0)
            fields.push_back({F::Param1, highest});
        return fields;
    };
    // Valid up to 100 items, since language 2 starts at entry 101. The digits in front of each
    // text must stay in the entry.
    auto bitModeEntries = [](int items) {
        Entries entries;
        for (int i = 1; i <= items; ++i) {
            entries.push_back({i, "00010002x"});
            entries.push_back({100 + i, "00030004y"});
        }
        return entries;
    };

    const KindCase cases[] = {
        {"drop-down box: item texts as they stand, no line numbers after them", dropDown, 2,
         {dropDownFields, {}, {{1, "Red0005"}, {2, "Blue0007"}, {101, "Rot0006"}, {102, "Blau0008"}}}},
        {"switch in bit mode with 4 items: highest item value 4", bitMode(41, 4), 0,
         {bitModeFields(4, 4), {}, bitModeEntries(4)}},
        {"view in bit mode with 1 item: 0", bitMode(42, 1), 1, {bitModeFields(1, 0), {}, bitModeEntries(1)}},
        {"bit mode without items: 0", bitMode(41, 0), 0, {bitModeFields(0, 0), {}, {}}},
        {"bit mode with 16 items: 65535 / 2", bitMode(41, 16), 0,
         {bitModeFields(16, 32767), {}, bitModeEntries(16)}},
        {"bit mode with 20 items: 32767", bitMode(42, 20), 0, {bitModeFields(20, 32767), {}, bitModeEntries(20)}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test
