// The date and time entry's fields and the time it sets, the clock stand-in's refusals, and the
// drop-down list's items by project language.
#include "../platform/machine_root_fixture.h"

#include "platform/code_page.h"
#include "platform/machine_root.h"
#include "platform/system_clock.h"
#include "screen_model/element_kinds.h"
#include "screen_model/text_table.h"
#include "screen_runtime/entry_dialogs/clock_entry.h"
#include "screen_runtime/entry_dialogs/drop_down_items.h"

#include <QFile>

#include <memory>
#include <tuple>

namespace {

using clock_entry::ClockKind;
using platform::LocalDateTime;

auto fieldsOf(const LocalDateTime &t)
{
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

TEST(ClockEntry, ConfirmedTimeTakesThreeFieldsAndKeepsTheRestAsReadOnShow)
{
    struct Case {
        const char *name;
        ClockKind kind;
        LocalDateTime readOnShow;
        std::array<int, 3> fields;
        LocalDateTime expected;
    } const cases[] = {
        {"a time entry keeps the date read on show, even across midnight", ClockKind::Time,
         {2026, 12, 31, 23, 59, 50, 120}, {10, 15, 0}, {2026, 12, 31, 10, 15, 0, 0}},
        {"a date entry keeps the time of day read on show", ClockKind::Date, {2026, 3, 4, 5, 6, 7, 890},
         {2027, 2, 28}, {2027, 2, 28, 5, 6, 7, 0}},
        {"a day the month lacks is passed on for the system to refuse", ClockKind::Date,
         {2026, 4, 1, 8, 0, 0, 0}, {2026, 4, 31}, {2026, 4, 31, 8, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldsOf(clock_entry::ConfirmedTime(c.kind, c.readOnShow, c.fields)), fieldsOf(c.expected)) << c.name;
}

TEST(ClockEntry, FieldsByKindAndLanguage)
{
    const LocalDateTime now{2026, 12, 16, 8, 30, 45, 0};
    EXPECT_EQ(clock_entry::ClockKindOf(screen_model::ekDate), ClockKind::Date);
    EXPECT_EQ(clock_entry::ClockKindOf(screen_model::ekTime), ClockKind::Time);
    EXPECT_FALSE(clock_entry::ClockKindOf(screen_model::ekChText));

    const auto date = clock_entry::FieldsFor(ClockKind::Date, now, false);
    EXPECT_EQ(date[0].label, QStringLiteral("Year"));
    EXPECT_EQ(date[2].label, QStringLiteral("Day "));
    EXPECT_EQ(std::tuple(date[0].min, date[0].max, date[0].value), std::tuple(1901, 2099, 2026));
    EXPECT_EQ(std::tuple(date[1].min, date[1].max, date[1].value), std::tuple(1, 12, 12));
    EXPECT_EQ(std::tuple(date[2].min, date[2].max, date[2].value), std::tuple(1, 31, 16));

    const auto time = clock_entry::FieldsFor(ClockKind::Time, now, true);
    EXPECT_EQ(time[0].label + time[1].label + time[2].label, QStringLiteral("时分秒"));
    EXPECT_EQ(std::tuple(time[0].min, time[0].max, time[0].value), std::tuple(0, 23, 8));
    EXPECT_EQ(std::tuple(time[2].min, time[2].max, time[2].value), std::tuple(0, 59, 45));
}

class SystemClockTest : public MachineRootTest {};

TEST_F(SystemClockTest, RefusesTimesThatNameNoMomentAndLogsTheOthers)
{
    struct Case {
        const char *name;
        LocalDateTime time;
        bool accepted;
    } const cases[] = {
        {"31 April", {2026, 4, 31, 8, 0, 0, 0}, false},
        {"29 February of a common year", {2026, 2, 29, 8, 0, 0, 0}, false},
        {"29 February of a leap year", {2028, 2, 29, 8, 0, 0, 0}, true},
        {"hour 24", {2026, 1, 1, 24, 0, 0, 0}, false},
        {"month 0", {2026, 0, 1, 0, 0, 0, 0}, false},
        {"a quarter past ten", {2026, 12, 31, 10, 15, 0, 0}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::setLocalTime(c.time), c.accepted) << c.name;
    QFile log(platform::runtimeFolder() + QStringLiteral("clock.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("set local time 2028-02-29 08:00:00.000\nset local time 2026-12-31 10:15:00.000\n"));
}

// A drop-down element's items as the decoder leaves them in its slot's region.
class DropDownItemsTest : public ::testing::Test {
protected:
    void item(int slot, int language, int index, const char *utf8)
    {
        screen_model::TextRegion region(*table_, slot);
        region.setItem(language, index, platform::toCodePage(QString::fromUtf8(utf8)));
    }
    QStringList items(int slot, int count, int language)
    {
        const QStringList memo = language == 2 ? language3_ : language == 3 ? language4_ : QStringList();
        return drop_down::DropDownItems({*table_, slot, count, language, memo,
                                         [](std::string_view bytes) { return platform::fromCodePage(bytes); }});
    }

    std::unique_ptr<screen_model::TextTable> table_ = std::make_unique<screen_model::TextTable>();
    QStringList language3_{"L3 one", "L3 two", "L3 three", "L3 four", "L3 five"};
    QStringList language4_{"L4 one", "L4 two"};
};

TEST_F(DropDownItemsTest, ItemsByProjectLanguage)
{
    item(140, 1, 1, "启动0005");
    item(140, 1, 2, "Stop0000");
    item(140, 1, 3, "Idlezz00");
    item(140, 2, 1, "Start0002");
    item(140, 2, 2, "Halt0009");
    item(140, 2, 3, "abc");
    struct Case {
        const char *name;
        int language;
        QStringList expected;
    } const cases[] = {
        {"language 1 drops the line-number suffix", 0, {"启动", "Stop", "Idle"}},
        {"language 2 likewise, and a text shorter than its suffix is empty", 1, {"Start", "Halt", ""}},
        {"language 3 lists the lines the suffixes name; 0 and no number name line 1", 2,
         {"L3 five", "L3 one", "L3 one"}},
        {"language 4 reads the language-2 suffixes; a line past the list is empty", 3, {"L4 two", "", "L4 one"}},
        {"a language outside 0..3 lists empty items", 7, {"", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(items(140, 3, c.language), c.expected) << c.name;
}

TEST_F(DropDownItemsTest, ItemCountAndRegionBounds)
{
    EXPECT_TRUE(items(140, 0, 0).isEmpty()) << "no items, an empty list";
    // A small region holds 20 items per language; item 21 would be language 2's first.
    for (int i = 1; i <= 20; ++i)
        item(150, 1, i, "x0000");
    item(150, 2, 1, "second language0000");
    const QStringList many = items(150, 22, 0);
    ASSERT_EQ(many.size(), 22);
    EXPECT_EQ(many[19], QStringLiteral("x"));
    EXPECT_EQ(many[20], QString()) << "past the region's items nothing of another language is listed";
    EXPECT_EQ(items(255, 2, 0), (QStringList{"", ""})) << "a slot without a region";
}

} // namespace
