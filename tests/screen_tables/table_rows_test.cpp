// Row texts of the table elements: record values in each column format, recipe names and save
// times, the alarm rows, newest first, and what a row shows when its record cannot be read.
#include "screen_runtime/tables/table_rows.h"
#include "screen_runtime/tables/value_columns.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "shell/helpers/helpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

// Compares the texts of table rows with records, recipes and alarms made by hand. The first tests
// call the formatters for values, save times and names directly; the later ones go through
// TableRows, which asks a RowSource for the data, here FakeSource. For records and alarms row 0 is
// the newest while the source counts from the oldest, so the item count given to rowTexts decides
// what is read. TableRows also keeps the last record it could read, which makes the order of calls
// matter. PrintTo is in the global namespace because GoogleTest looks for it where QString is
// declared.
static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace screen_tables_test {
namespace {

using namespace screen_tables;

// Values 1..10 in elements 2..11, as Buffer_GetDispInfo leaves them.
RecordValues values(std::initializer_list<uint16_t> words)
{
    // Values that are not given stay 0, as do elements 0 and 1.
    RecordValues v{};
    // Ten words fill elements 2 to 11; the index is not checked, so a longer list must not be
    // passed.
    size_t i = 2;
    for (const uint16_t w : words)
        v[i++] = w;
    return v;
}

// Stores the bits of a float as two words, the low one first: 2.5f is 0x40200000, so element 2
// gets 0x0000 and element 3 gets 0x4020.
RecordValues floatAt2(float f)
{
    const auto bits = std::bit_cast<uint32_t>(f);
    return values({static_cast<uint16_t>(bits & 0xFFFF), static_cast<uint16_t>(bits >> 16)});
}

TEST(RecordValueText, ColumnFormats)
{
    // Type 0 is one 16-bit word, type 1 a 32-bit number and type 2 a float. In the format, 1 means
    // signed, 2 hexadecimal and 8 padded with zeros. Decimals round a float but only place the
    // point in an integer, so 42 with 2 decimals is 0.42. The words 0xFFF6 and 0xFFFF join to
    // 0xFFFFFFF6, which is -10 when signed and -1.0 with one decimal. The digit count cuts from
    // the left: 12345 with 3 digits shows 345.
    struct Case {
        const char *name;
        ValueColumn column;   // type, format, digits, decimals
        RecordValues values;
        std::string text;
    } cases[] = {
        {"float, 2 decimals, 5 digits: 1.234 shows 1.23", {2, 0, 5, 2}, floatAt2(1.234f), "1.23"},
        {"float, 1 decimal: -0.5 shows -0.5", {2, 0, 5, 1}, floatAt2(-0.5f), "-0.5"},
        {"float halves go to the even neighbour", {2, 0, 5, 0}, floatAt2(2.5f), "2"},
        {"signed 16-bit padded to 4 digits: FFFE shows -0002", {0, 1 | 8, 4, 0}, values({0xFFFE}), "-0002"},
        {"unsigned 16-bit: FFFE is 65534", {0, 0, 5, 0}, values({0xFFFE}), "65534"},
        {"only the last digits are kept", {0, 0, 3, 0}, values({12345}), "345"},
        {"no digits, no text", {0, 0, 0, 0}, values({7}), ""},
        {"padding without decimals", {0, 8, 5, 0}, values({42}), "00042"},
        {"decimals win over padding", {0, 8, 5, 2}, values({42}), "0.42"},
        {"32-bit from two values, low first", {1, 0, 9, 0}, values({0x0002, 0x0001}), "65538"},
        {"32-bit signed keeps its sign", {1, 1, 9, 1}, values({0xFFF6, 0xFFFF}), "-1.0"},
        {"hex: four digits of the value", {0, 2, 4, 0}, values({0x00AB}), "00AB"},
        {"hex cut to the digit count", {0, 2, 2, 0}, values({0x12AB}), "AB"},
    };
    // The last argument is the element where the value starts, so 2 is the first value of the
    // record.
    for (const Case &c : cases)
        EXPECT_EQ(RecordValueText(c.column, c.values, 2), c.text) << c.name;
}

TEST(RecordValueText, ValuesOutsideTheRecordShowNothingOrAZeroHighWord)
{
    RecordValues v{};
    v[11] = 5;   // value 10, the last
    // A 32-bit value at element 11 would need its high word from element 12, which the record does
    // not have. The low word is still shown.
    EXPECT_EQ(RecordValueText({1, 0, 9, 0}, v, 11), "5") << "no value 11: high word 0";
    EXPECT_EQ(RecordValueText({0, 0, 9, 0}, v, 12), "");
    // Element 1 lies before the first value, so it is refused just as element 12 is.
    EXPECT_EQ(RecordValueText({0, 0, 9, 0}, v, 1), "");
}

// Lays out a recipe block with its save time. The time comes before the date, so the hour is in
// word 25 and the year in word 28.
RecipeNameBlock savedAt(int year, int month, int day, int hour, int minute, int second, std::string_view name = {})
{
    RecipeNameBlock b{};
    // The 50 characters of the name, two to a word, take words 0 to 24 and end just before the
    // hour.
    shell::StringToWords(b, name, 0, 50);
    b[25] = static_cast<uint16_t>(hour);
    b[26] = static_cast<uint16_t>(minute);
    b[27] = static_cast<uint16_t>(second);
    b[28] = static_cast<uint16_t>(year);
    b[29] = static_cast<uint16_t>(month);
    b[30] = static_cast<uint16_t>(day);
    return b;
}

TEST(RecipeRows, SaveTimeInEachFormat)
{
    const RecipeNameBlock b = savedAt(2024, 3, 9, 7, 5, 4);
    // An odd format adds the seconds, and half the format number selects the date: 0 none, 1 the
    // day, 2 month and day, 3 the full date. Format 5 is thus month and day with seconds, 03-09
    // 07:05:04.
    const char *expected[] = {"07:05", "07:05:04", "09 07:05", "09 07:05:04", "03-09 07:05", "03-09 07:05:04",
                              "2024-03-09 07:05", "2024-03-09 07:05:04"};
    for (int format = 0; format < 8; ++format)
        EXPECT_EQ(RecipeTimeText(format, b), expected[format]) << "format " << format;
    // 8 is the first number without a format and gives an empty text.
    EXPECT_EQ(RecipeTimeText(8, b), "");
}

TEST(RecipeRows, NameIsBlankUnlessSavedInThisMillennium)
{
    // The blocks with a year outside 2000 to 2999 do hold a name, Old, so it is the year that
    // decides and not an empty name. The number is checked as well: recipe 1000 shows nothing in
    // spite of a valid year and name.
    struct Case {
        const char *name;
        int number;
        RecipeNameBlock block;
        QString text;
    } cases[] = {
        {"never saved", 7, savedAt(0, 0, 0, 0, 0, 0, "Old"), "Blank_7"},
        {"year 1999", 8, savedAt(1999, 1, 1, 0, 0, 0, "Old"), "Blank_8"},
        {"year 3000", 9, savedAt(3000, 1, 1, 0, 0, 0, "Old"), "Blank_9"},
        {"year 2000: the stored name", 3, savedAt(2000, 1, 1, 0, 0, 0, "Mix A"), "Mix A"},
        {"a name in the code page", 4, savedAt(2999, 1, 1, 0, 0, 0, platform::toCodePage(QStringLiteral("配方"))),
         QStringLiteral("配方")},
        {"recipes from 1000 on have no name", 1000, savedAt(2024, 1, 1, 0, 0, 0, "X"), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecipeNameText(c.number, c.block), c.text) << c.name;
}

// Records by index (0 = oldest); what the source does not hold cannot be read.
class FakeSource final : public RowSource {
public:
    std::optional<records::BufferDisplay> record(int buffer, int32_t index) override
    {
        // Noted before the lookup, so a test can see which buffer was asked for even when the
        // record is missing.
        lastBuffer = buffer;
        // find leaves the map as it is, while the index operator would add an empty record and
        // make it readable the next time.
        const auto found = records_.find(index);
        return found == records_.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<records::AlarmDisplay> alarm(uint16_t index) override
    {
        const auto found = alarms_.find(index);
        return found == alarms_.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<RecipeNameBlock> recipe(int number) override
    {
        // Recipe 2 is the only one in store; other numbers give the case without a block.
        return number == 2 ? std::optional(savedAt(2024, 1, 2, 3, 4, 5, "Two")) : std::nullopt;
    }
    int32_t newestAlarm() override { return newest; }
    std::vector<ActiveAlarmRow> activeAlarms() override { return active; }
    QString alarmText(int number) override { return QStringLiteral("alarm %1").arg(number); }

    std::map<int32_t, records::BufferDisplay> records_;
    std::map<uint16_t, records::AlarmDisplay> alarms_;
    // Number of the newest raised alarm, 0 while none is raised. A test that fills active has to
    // set this too.
    int32_t newest = 0;
    std::vector<ActiveAlarmRow> active;
    int lastBuffer = 0;
};

TableLayout recordLayout(bool dateColumn, int dataColumns)
{
    TableLayout layout;
    layout.kind = screen_model::ekRecordTable;
    layout.dateTimeColumn = dateColumn;
    // The date column has to be first, as the values of a record follow it in the row. Default
    // settings will do, because its text does not depend on them.
    if (dateColumn)
        layout.columns.emplace_back();
    // All data columns are plain: unsigned 16-bit, up to 5 digits, no padding, no decimals.
    for (int i = 0; i < dataColumns; ++i)
        layout.columns.push_back({.value = {0, 0, 5, 0}});
    return layout;
}

records::BufferDisplay shown(std::string date, std::string time, std::initializer_list<uint16_t> words)
{
    return {std::move(date), std::move(time), values(words)};
}

TEST(RecordRows, NewestRecordFirstWithDateAndTimeJoined)
{
    FakeSource source;
    // Each record has four values for three data columns, so the fourth must not appear in a row.
    source.records_ = {{0, shown("2024-01-01", "08:00:00", {1, 2, 3, 4})}, {1, shown("2024-01-02", "09:30:00", {5, 6, 7, 8})}};
    TableRows rows(recordLayout(true, 3), 4);
    // Row 0 of 2 is record 2 - 1 - 0 = 1, the newest, and row 1 is record 0.
    EXPECT_EQ(rows.rowTexts(0, 2, source), (QStringList{"2024-01-02/09:30:00", "5", "6", "7"}));
    EXPECT_EQ(source.lastBuffer, 4);
    EXPECT_EQ(rows.rowTexts(1, 2, source), (QStringList{"2024-01-01/08:00:00", "1", "2", "3"}));
    EXPECT_TRUE(rows.rowTexts(2, 2, source).isEmpty()) << "past the item count";
}

TEST(RecordRows, WithoutDateColumnTheValuesFillTheColumnsInOrder)
{
    FakeSource source;
    source.records_ = {{0, shown("2024-01-01", "08:00:00", {11, 12})}};
    TableRows rows(recordLayout(false, 2), 1);
    // The date and time of the record are dropped, and its first value moves into column 0.
    EXPECT_EQ(rows.rowTexts(0, 1, source), (QStringList{"11", "12"}));
}

TEST(RecordRows, AnUnreadableRecordShowsTheLastOneRead)
{
    FakeSource source;
    source.records_ = {{1, shown("2024-01-02", "09:30:00", {5})}};
    TableRows rows(recordLayout(true, 1), 1);
    // Row 1 of 2 is record 0, which the source lacks. With nothing read before, date and time are
    // empty and only the slash between them is left, and the value is 0.
    EXPECT_EQ(rows.rowTexts(1, 2, source), (QStringList{"/", "0"})) << "nothing read yet";
    // Called for its effect alone: reading record 1 makes it the one that the next unreadable row
    // repeats.
    rows.rowTexts(0, 2, source);
    EXPECT_EQ(rows.rowTexts(1, 2, source), (QStringList{"2024-01-02/09:30:00", "5"}));
}

TEST(AlarmRows, HistoryNewestFirstAndActiveAlarmsWhileAnyIsRaised)
{
    FakeSource source;
    source.alarms_ = {{0, {"2024-01-01/08:00:00", "3", u"Oil low"}}, {1, {"2024-01-01/08:05:00", "4", u"Door"}}};
    TableLayout history;
    history.kind = screen_model::ekAlarmHistoryTable;
    TableRows historyRows(history, 0);
    // The history is turned round like the records: row 0 of 2 is alarm 1.
    EXPECT_EQ(historyRows.rowTexts(0, 2, source), (QStringList{"2024-01-01/08:05:00", "4", "Door"}));
    EXPECT_EQ(historyRows.rowTexts(1, 2, source), (QStringList{"2024-01-01/08:00:00", "3", "Oil low"}));

    TableLayout activeLayout;
    activeLayout.kind = screen_model::ekActiveAlarmTable;
    TableRows active(activeLayout, 0);
    // The count of 1 does not help while the source names no newest alarm.
    EXPECT_TRUE(active.rowTexts(0, 1, source).isEmpty()) << "no alarm raised";
    source.newest = 9;
    // An active alarm is given as its number, hour, minute and second. The newest stands last in
    // the list, so row 0 takes the second item.
    source.active = {{5, 7, 8, 9}, {9, 10, 0, 1}};
    EXPECT_EQ(active.rowTexts(0, 2, source), (QStringList{"10:00:01", "9", "alarm 9"}));
    EXPECT_EQ(active.rowTexts(1, 2, source), (QStringList{"07:08:09", "5", "alarm 5"}));
    // Row 0 of 5 would be item 4, but the list holds two. This happens when alarms clear after the
    // count was taken.
    EXPECT_TRUE(active.rowTexts(0, 5, source).isEmpty()) << "a count the list has fallen below";
}

TEST(RecipeRows, RowIsNumberNameAndTime)
{
    FakeSource source;
    TableLayout layout;
    layout.kind = screen_model::ekRecipeTable;
    layout.timeFormat = 7;
    TableRows rows(layout, 0);
    // Recipes are not turned round: row 2 is recipe 2, whatever the item count.
    EXPECT_EQ(rows.rowTexts(2, 10, source), (QStringList{"2", "Two", "2024-01-02 03:04:05"}));
    // A recipe that cannot be read is treated as a block of zeros. Its year 0 gives the blank
    // name, and its time is written out as zeros.
    EXPECT_EQ(rows.rowTexts(5, 10, source), (QStringList{"5", "Blank_5", "0000-00-00 00:00:00"})) << "no store";
}

} // namespace
} // namespace screen_tables_test
