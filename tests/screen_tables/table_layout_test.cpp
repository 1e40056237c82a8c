// Table layouts read from screens that the decoder filled, so that every descriptor position is
// the one the decoder writes.
#include "screen_runtime/tables/table_layout.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "tests/support/project_builder/project_builder.h"

#include <gtest/gtest.h>

#include <memory>

// Builds small projects, lets the decoder put their screen into a model, and compares the table
// layouts read back from its text table with what the elements were given. The builders make the
// elements, decoded() makes the model, and each test then names a slot, a table kind and a
// LayoutSite. On a decoded screen the first table is in slot 135 and the second in 136, so the
// order of the elements matters. The last test fills the text table by hand instead, to reach the
// bounds of a slot's region. PrintTo stands in the global namespace because GoogleTest looks for
// it where QString is declared.
static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace screen_tables_test {
namespace {

namespace pb = project_builder;
using namespace screen_tables;

// Returns the model of a project whose only screen, number 1, holds the given elements. Their
// order decides the slots that the tests ask for.
std::unique_ptr<screen_model::ScreenModel> decoded(std::vector<pb::Element> elements, uint8_t extraLanguages = 0)
{
    pb::Project project;
    project.extraLanguageCount = extraLanguages;
    project.screens = {pb::Screen{.number = 1, .title = "T;T", .elements = std::move(elements)}};
    const auto image = pb::LoadedImage(project);
    auto model = std::make_unique<screen_model::ScreenModel>();
    const auto result = DecodeScreen(*model, image, 1, screen_model::SettingsFromHeader(image));
    // has_value() is tested first because the result may be dereferenced only when it holds
    // something. A failed or shortened decode is recorded here, but the model is still returned
    // and the test goes on.
    EXPECT_TRUE(result.has_value() && !result->cutShort);
    return model;
}

// One data column with a caption for each language: the text itself, the text with -2 added, and
// line numbers 7 and 8 for languages 3 and 4. A layout that picks the wrong language therefore
// shows it in the caption.
pb::RecordColumn dataColumn(std::string caption, uint8_t type, uint8_t format, uint8_t digits, uint8_t decimals,
                            uint32_t colour, uint16_t width, uint8_t alignment)
{
    // The type, format, digits and decimals go to b, c, d and e, and the alignment to f. The 0x99
    // in a is a value that no check expects, so reading one field too early would be noticed.
    return {.captions = {caption, caption + "-2", {7, 8}}, .a = 0x99, .b = type, .c = format, .d = digits,
            .e = decimals, .colour = colour, .width = width, .f = alignment};
}

// A record table of buffer 3 whose count goes to $300, font index 5, with the date/time column.
pb::RecordTableElement recordTable(uint8_t dateColumn)
{
    // dateColumn goes into the flag that decides about the date column: the tests use 1 for
    // present and 2 for absent. The column's own data is filled in either way. The three data
    // columns differ in type, format, colour, width and alignment, so a mix-up of positions cannot
    // pass.
    return {.w1 = 0, .w2 = 0x300, .b2 = 5, .bufferNumber = 2, .columnZeroFlag = dateColumn,
            .columnZero = {.captions = {"Time", "Zeit", {3, 4}}, .colour = 0x0000FF, .width = 0xB0, .b = 1},
            .columns = {dataColumn("T1", 0, 0, 5, 0, 0x000001, 0x36, 2), dataColumn("T2", 2, 1, 6, 2, 0x00FF00, 0x40, 0),
                        dataColumn("T3", 1, 8, 4, 0, 0xFFFFFF, 0x20, 1)}};
}

TEST(TableLayout, RecordTableColumnsSettingsAndDescription)
{
    const auto model = decoded({recordTable(1)});
    const LayoutSite site{.buffer = 3, .recordFile = "/data/Buffer3.db"};
    const TableLayout layout = TableLayoutOf(model->TextTable, 135, screen_model::ekRecordTable, site);

    EXPECT_EQ(layout.countAddress, 0x300);
    EXPECT_EQ(layout.fontSizeIndex, 5);
    ASSERT_TRUE(layout.dateTimeColumn);
    // One date column and three data columns. The test has to stop here on a shorter list, since
    // the lines below index it.
    ASSERT_EQ(layout.columns.size(), 4u);
    EXPECT_EQ(layout.columns[0].caption, "Time");
    EXPECT_EQ(layout.columns[0].colour, 0x0000FF);
    EXPECT_EQ(layout.columns[0].width, 0xB0);
    // Alignment code 1 of the date column means centred; code 2 of the first data column means
    // right.
    EXPECT_EQ(layout.columns[0].alignment, Alignment::Centre);
    // The order is type, format, digits, decimals.
    EXPECT_EQ(layout.columns[1].value, (ValueColumn{0, 0, 5, 0}));
    EXPECT_EQ(layout.columns[1].alignment, Alignment::Right);
    EXPECT_EQ(layout.columns[2].value, (ValueColumn{2, 1, 6, 2}));
    EXPECT_EQ(layout.columns[3].value, (ValueColumn{1, 8, 4, 0}));
    EXPECT_EQ(layout.columns[3].width, 0x20);

    // The text starts with the column count and the record file. Each column then gives its colour
    // as six hexadecimal digits, its width as four and its caption, so a width of 0xB0 is written
    // 00B0.
    EXPECT_EQ(tableDescriptionText(layout.description),
              "4\r\n/data/Buffer3.db\r\n0\r\n3\r\n"
              "0000FF\r\n00B0\r\nTime\r\n000001\r\n0036\r\nT1\r\n00FF00\r\n0040\r\nT2\r\nFFFFFF\r\n0020\r\nT3\r\n");
}

TEST(TableLayout, RecordTableWithoutDateColumnStartsWithItsFirstDataColumn)
{
    const auto model = decoded({recordTable(2)});
    const TableLayout layout = TableLayoutOf(model->TextTable, 135, screen_model::ekRecordTable, {});
    // With flag 2 the data columns move up by one: index 0 is T1 here, where the previous test has
    // Time. The count in the description must drop with them, from 4 to 3.
    EXPECT_FALSE(layout.dateTimeColumn);
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_EQ(layout.columns[0].caption, "T1");
    EXPECT_EQ(layout.description.columnCount, 3);
}

TEST(TableLayout, AlarmAndRecipeTables)
{
    // Two tables on one screen: the alarm table takes slot 135 and the recipe table the next one,
    // 136.
    const auto model = decoded(
        {pb::AlarmTableElement{.kind = 15, .w2 = 0x44, .split = 0x03, .w5 = 0xBEEF,
                               .column1 = {.captions = {"When", "W"}, .colour = 0x112233, .width = 0x60, .b = 2},
                               .column2 = {.captions = {"No", "N"}, .colour = 0x445566, .width = 0x20, .b = 1},
                               .column3 = {.captions = {"Text", "X"}, .colour = 0x778899, .width = 0xA0}},
         pb::RecipeTableElement{.w1 = 120, .column1 = {.captions = {"Nr", "Nr"}, .colour = 0x010203, .width = 0x30},
                                .column2 = {.captions = {"Name", "Name"}, .width = 0x50},
                                .column3 = {.captions = {"Saved", "Saved"}, .a = 6, .width = 0x70, .b = 2}}});
    // No record file is given for alarms; the layout makes the path from the folder, which already
    // ends in a slash, and Alarm.db.
    const TableLayout alarms = TableLayoutOf(model->TextTable, 135, screen_model::ekActiveAlarmTable,
                                             {.dataFolder = "/data/"});
    EXPECT_EQ(alarms.alarmFlags, 0xBEEF);
    EXPECT_EQ(alarms.countAddress, 0x44);
    // The font index comes from the element's split field, whereas a record table has it in b2.
    EXPECT_EQ(alarms.fontSizeIndex, 3);
    // Unlike a record table, this description lists the colour and width of all columns first and
    // the captions after them.
    EXPECT_EQ(tableDescriptionText(alarms.description),
              "3\r\n/data/Alarm.db\r\n2\r\n112233\r\n0060\r\n445566\r\n0020\r\n778899\r\n00A0\r\nWhen\r\nNo\r\nText\r\n");

    const TableLayout recipes = TableLayoutOf(model->TextTable, 136, screen_model::ekRecipeTable, {});
    EXPECT_EQ(recipes.recipeCount, 120);
    // The time format of the recipe table is stored in field a of its third column, the one that
    // shows the save time.
    EXPECT_EQ(recipes.timeFormat, 6);
    ASSERT_EQ(recipes.columns.size(), 3u);
    EXPECT_EQ(recipes.columns[0].colour, 0x010203);
    EXPECT_EQ(recipes.columns[2].width, 0x70);
    EXPECT_EQ(recipes.columns[2].alignment, Alignment::Right);
    EXPECT_EQ(tableDescriptionText(recipes.description), "3\r\n") << "the count line alone";
}

TEST(TableLayout, CaptionsFollowTheProjectLanguage)
{
    pb::RecordTableElement table = recordTable(1);
    // The first two captions are the same two characters, once in the code page and once as UTF-8
    // bytes, so both must decode to the same text. The numbers 2 and 3 are the lines that
    // languages 3 and 4 look up.
    table.columnZero.captions = {platform::toCodePage(QStringLiteral("时间")), "\xE6\x97\xB6\xE9\x97\xB4", {2, 3}};
    // Two extra languages are declared, since the cases below also read the line numbers of
    // languages 3 and 4.
    const auto model = decoded({table}, 2);
    const QStringList lines3{"l3-1", "l3-2", "l3-3"};
    const QStringList lines4{"l4-1", "l4-2", "l4-3"};
    struct Case {
        const char *name;
        LayoutSite site;
        QString caption;
    } cases[] = {
        {"language 1 in the code page", {.language = 0}, QStringLiteral("时间")},
        {"language 2 as UTF-8 with a font index of 3", {.language = 1, .languageFont = 3}, QStringLiteral("时间")},
        {"language 3 by its line number", {.language = 2, .languageLines = lines3}, "l3-2"},
        {"language 4 by its line number", {.language = 3, .languageLines = lines4}, "l4-3"},
        {"a line past the list is empty", {.language = 3, .languageLines = {"only"}}, ""},
    };
    // The model is decoded once for all cases, because the language is chosen when the layout is
    // read.
    for (const Case &c : cases) {
        const TableLayout layout = TableLayoutOf(model->TextTable, 135, screen_model::ekRecordTable, c.site);
        ASSERT_FALSE(layout.columns.empty()) << c.name;
        EXPECT_EQ(layout.columns[0].caption, c.caption) << c.name;
    }
}

TEST(TableLayout, SlotsWithSmallOrNoRegionReadOnlyWhatTheRegionHolds)
{
    screen_model::TextTable texts;
    // All entries of the table are filled alike, so a reader that left its own region would find
    // further columns that look valid. Characters 12 and 19, counted from 0, hold the two marks.
    for (auto &entry : texts.entries)
        entry.assign("000000000000" "1" "000000" "1");   // present as a date column and as a data column
    // Slot 150 owns 40 entries: data columns from entry 41 on are outside it.
    const TableLayout small = TableLayoutOf(texts, 150, screen_model::ekRecordTable, {});
    // The count of 12 is set by the region's end alone, as the entries beyond it are filled as
    // well.
    EXPECT_EQ(small.columns.size(), 1u + 11u) << "the date column and data columns 2..12 (entries up to 38)";
    // Slot 255 has no region, so it gives no columns even though the table is full.
    EXPECT_TRUE(TableLayoutOf(texts, 255, screen_model::ekRecordTable, {}).columns.empty());
    // Entry numbers are checked on both sides of the bound: 40 is the last that slot 254 owns, 41
    // the first that it does not.
    EXPECT_TRUE(DescriptorEntry(texts, 254, 41).empty());
    EXPECT_FALSE(DescriptorEntry(texts, 254, 40).empty());
}

} // namespace
} // namespace screen_tables_test
