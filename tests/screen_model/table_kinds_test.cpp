// Records of the table kinds: 12, 13, 14 and 15. Their descriptors are entries of the slot's
// region (slot 135 here: entry n of the table is text-table entry n).
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// The values differ from each other and from those of the table members, so a head field taken
// from the wrong offset is noticed.
const pb::Head kHead{.left = 21, .top = 22, .width = 23, .height = 24, .background = 0x010101,
                     .foreground = 0x020202};

// Completes the fields every table shares with those of one kind.
Fields head(Fields more) { return HeadFields(kHead, std::move(more)); }

TEST(RecordTableKind, RecordsDecode)
{
    // The digits are chosen so that each piece of the packed entries can be traced to its member.
    // b2 is 0xA7 to show that only its low nibble is kept: entry 1 has a 7 there and no A.
    const pb::RecordTableElement table{
        .head = kHead, .w1 = 0x1234, .w2 = 0x5678, .b1 = 0x9, .b2 = 0xA7, .b3 = 0xB, .b4 = 0xCD,
        .bufferNumber = 3, .w3 = 0x0EF0, .b5 = 0x1, .w4 = 0x2345, .b6 = 0x4, .w5 = 0x6789, .columnZeroFlag = 1,
        .columnZero = {.captions = {"Nr", "No", {3, 4}}, .a = 2, .colour = 0x00FF00, .width = 80, .b = 1},
        .columns = {{.captions = {"Date", "Datum", {5, 6}}, .a = 0x0001, .b = 1, .c = 2, .d = 3, .e = 4,
                     .colour = 0x112233, .width = 100, .f = 0},
                    {.captions = {"Val", "Wert", {7, 8}}, .a = 0x0002, .b = 5, .c = 6, .d = 7, .e = 8,
                     .colour = 0xABCDEF, .width = 0x20, .f = 1}}};
    pb::RecordTableElement noColumnZero = table;
    // Any value but 1 means no column zero, so the flag must not be tested for nonzero. The copied
    // column data stays in the struct, but entries 3 to 5 and 50 must stay out of the result.
    noColumnZero.columnZeroFlag = 2;
    noColumnZero.columns.resize(1);

    // Entry 1: hex4 hex4 hex1 "0000" hex1(low nibble) hex1 hex4 | hex4 hex1 hex4; entry 2: hex1 hex4.
    const Entries head12{{1, "123456789" "0000" "7" "B" "00CD" "0EF0" "1" "2345"}, {2, "46789"}};
    // Each column has three entries: both captions, then its packed values. Here width 80 is
    // written as 0050. The closing 1 comes from no member of the column, as column 1 shows with f
    // = 0 followed by 1.
    const Entries columnZero{{3, "Nr"}, {4, "No"}, {5, "2" "00FF00" "0050" "1" "1"}};
    // The four single digits b to e are packed together as 1234, and width 100 becomes 0064.
    const Entries column1{{6, "Date"}, {7, "Datum"}, {8, "0001" "1234" "112233" "0064" "0" "1"}};
    const Entries column2{{9, "Val"}, {10, "Wert"}, {11, "0002" "5678" "ABCDEF" "0020" "1" "1"}};
    // AreaFormat is 3 with two columns and with one, so it does not count the columns.
    const Fields fields = head({{F::AreaFormat, 3}});

    // The empty braces are the element's own texts: a table keeps its text in the entries alone.
    // Entries 50 to 52 hold the line numbers of column zero, 1 and 2, four hex digits per extra
    // language, with 0000 for a language that is absent. Without column zero, column 1 keeps its
    // places 6 to 8 and 51: positions depend on the column number, not on how many columns came
    // before.
    const KindCase cases[] = {
        {"column zero and two columns, no extra languages", table, 0,
         {fields, {},
          Joined(Joined(Joined(head12, columnZero), column1),
               Joined(column2, {{50, "00000000"}, {51, "00000000"}, {52, "00000000"}}))}},
        {"one extra language: the lang-3 line, 0000 for lang 4", table, 1,
         {fields, {},
          Joined(Joined(Joined(head12, columnZero), column1),
               Joined(column2, {{50, "00030000"}, {51, "00050000"}, {52, "00070000"}}))}},
        {"two extra languages: both lines", table, 2,
         {fields, {},
          Joined(Joined(Joined(head12, columnZero), column1),
               Joined(column2, {{50, "00030004"}, {51, "00050006"}, {52, "00070008"}}))}},
        {"a column-zero byte other than 1: none of its fields are present", noColumnZero, 2,
         {fields, {}, Joined(Joined(head12, column1), {{51, "00050006"}})}},
    };
    CheckKindCases(cases);
}

TEST(RecipeTableKind, RecordsDecode)
{
    // The split byte goes two ways: the high nibble of 0x25 becomes AreaFormat 2, the low nibble
    // the digit 5 in entry 1. The three columns are not packed alike: b of column 2 takes two
    // digits (0C), and a of column 3 only one (7).
    const pb::RecipeTableElement recipe{
        .head = kHead, .w1 = 0x1111, .w2 = 0x2222, .w3 = 0x3333, .b1 = 0x4, .split = 0x25, .w4 = 0x6666,
        .w5 = 0x7777, .w6 = 0x8888, .b2 = 0x9, .w7 = 0xAAAA, .b3 = 0xB,
        .column1 = {.captions = {"Name", "Name2", {1, 2}}, .a = 0x0010, .b = 1, .colour = 0x010203,
                    .width = 0x0040, .c = 2},
        .column2 = {.captions = {"Qty", "Menge", {3, 4}}, .a = 0x0020, .b = 0x0C, .colour = 0x040506,
                    .width = 0x0050, .c = 3},
        .column3 = {.captions = {"Unit", "Einheit", {5, 6}}, .a = 0x7, .colour = 0x070809, .width = 0x0060, .b = 4}};
    // The head values run on into entry 2, which holds w7 and b3 as AAAAB. The columns start at
    // entry 3 as in the record table.
    const Entries entries{{1, "111122223333" "4" "5" "666677778888" "9"}, {2, "AAAAB"},
                          {3, "Name"}, {4, "Name2"}, {5, "0010" "1" "010203" "0040" "2"},
                          {6, "Qty"}, {7, "Menge"}, {8, "0020" "0C" "040506" "0050" "3"},
                          {9, "Unit"}, {10, "Einheit"}, {11, "7" "070809" "0060" "4"}};
    const Fields fields = head({{F::AreaFormat, 2}});
    // The line numbers are in entries 20 to 22 here, not from 50 on. Without extra languages the
    // members 1 to 6 of the struct must not appear; with two, column 1 gives 0001 and 0002 in one
    // entry.
    const KindCase cases[] = {
        {"no extra languages: the line entries are 0000 0000", recipe, 0,
         {fields, {}, Joined(entries, {{20, "00000000"}, {21, "00000000"}, {22, "00000000"}})}},
        {"two extra languages: both lines of each column", recipe, 2,
         {fields, {}, Joined(entries, {{20, "00010002"}, {21, "00030004"}, {22, "00050006"}})}},
    };
    CheckKindCases(cases);
}

TEST(AlarmTableKinds, RecordsDecode)
{
    // The split byte works as in the recipe table: 0x35 gives AreaFormat 3 and the digit 5. Column
    // 1 packs a into one digit, columns 2 and 3 into four.
    const pb::AlarmTableElement history{
        .kind = 14, .head = kHead, .w1 = 0x0101, .w2 = 0x0202, .w3 = 0x0303, .b1 = 0x4, .split = 0x35,
        .w4 = 0x0606, .b2 = 0x7, .w5 = 0x0808,
        .column1 = {.captions = {"Time", "Zeit", {1, 2}}, .a = 1, .colour = 0x111111, .width = 0x0030, .b = 0},
        .column2 = {.captions = {"No", "Nr", {3, 4}}, .a = 0x0002, .colour = 0x222222, .width = 0x0020, .b = 1},
        .column3 = {.captions = {"Text", "Text", {5, 6}}, .a = 0x0003, .colour = 0x333333, .width = 0x0100,
                    .b = 2}};
    pb::AlarmTableElement active = history;
    // Both kinds share one layout, so the same entries are expected for either.
    active.kind = 15;
    // Entry 2 is never written.
    const Entries entries{{1, "010102020303" "4" "5" "0606" "7" "0808"},
                          {3, "Time"}, {4, "Zeit"}, {5, "1" "111111" "0030" "0"},
                          {6, "No"}, {7, "Nr"}, {8, "0002" "222222" "0020" "1"},
                          {9, "Text"}, {10, "Text"}, {11, "0003" "333333" "0100" "2"}};
    const Fields fields = head({{F::AreaFormat, 3}});
    const KindCase cases[] = {
        {"alarm history, one extra language", history, 1,
         {fields, {}, Joined(entries, {{20, "00010000"}, {21, "00030000"}, {22, "00050000"}})}},
        {"active alarms, no extra languages", active, 0,
         {fields, {}, Joined(entries, {{20, "00000000"}, {21, "00000000"}, {22, "00000000"}})}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test
