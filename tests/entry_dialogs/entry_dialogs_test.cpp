// The date and time entry's fields and the time it sets, the clock stand-in's refusals, and the
// drop-down list's items by project language.
#include "../platform/machine_root_fixture.h"

#include "platform/code_page.h"
#include "tests/support/dbus_peers/private_bus.h"
#include "platform/machine_root.h"
#include "platform/system_clock.h"
#include "screen_model/element_kinds.h"
#include "screen_model/text_table.h"
#include "screen_runtime/entry_dialogs/clock_entry.h"
#include "screen_runtime/entry_dialogs/drop_down_items.h"
#include "screen_runtime/entry_dialogs/memo_lines.h"
#include "screen_runtime/entry_dialogs/panel_place.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <optional>
#include <tuple>

namespace {

using clock_entry::ClockKind;
using platform::LocalDateTime;

// Flattens a time into one tuple so that a single EXPECT_EQ compares the seven fields together,
// milliseconds included. A field left out here would go unchecked in the tests that compare
// through it.
auto fieldsOf(const LocalDateTime &t)
{
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

// The three edited numbers replace one half of the time, chosen by the kind, and the other half
// comes from the time read on show. Milliseconds come out as 0 for both kinds: the date case reads
// 5:06:07.890 and expects 5:06:07.0. ConfirmedTime does not validate: 31 April passes through
// unchanged, and setLocalTime turns the same date down in the system clock test below.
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

// Checks how an element kind maps to a clock kind, then the label, range and starting value of the
// fields built from a given time. The last argument of FieldsFor picks the label language: false
// gives English, true Chinese.
TEST(ClockEntry, FieldsByKindAndLanguage)
{
    const LocalDateTime now{2026, 12, 16, 8, 30, 45, 0};
    EXPECT_EQ(clock_entry::ClockKindOf(screen_model::ekDate), ClockKind::Date);
    EXPECT_EQ(clock_entry::ClockKindOf(screen_model::ekTime), ClockKind::Time);
    // An element that is neither a date nor a time entry gives an empty optional, so callers must
    // test the result before using it.
    EXPECT_FALSE(clock_entry::ClockKindOf(screen_model::ekChText));

    const auto date = clock_entry::FieldsFor(ClockKind::Date, now, false);
    EXPECT_EQ(date[0].label, QStringLiteral("Year"));
    // The trailing blank belongs to the label; the comparison is exact.
    EXPECT_EQ(date[2].label, QStringLiteral("Day "));
    EXPECT_EQ(std::tuple(date[0].min, date[0].max, date[0].value), std::tuple(1901, 2099, 2026));
    EXPECT_EQ(std::tuple(date[1].min, date[1].max, date[1].value), std::tuple(1, 12, 12));
    EXPECT_EQ(std::tuple(date[2].min, date[2].max, date[2].value), std::tuple(1, 31, 16));

    const auto time = clock_entry::FieldsFor(ClockKind::Time, now, true);
    // Joining the three labels lets one comparison check both their texts and their order: hour,
    // minute, second.
    EXPECT_EQ(time[0].label + time[1].label + time[2].label, QStringLiteral("时分秒"));
    EXPECT_EQ(std::tuple(time[0].min, time[0].max, time[0].value), std::tuple(0, 23, 8));
    EXPECT_EQ(std::tuple(time[2].min, time[2].max, time[2].value), std::tuple(0, 59, 45));
}

// A date entry opened on a clock in 2100 showed 2099, the nearest its field allowed, and OK without
// a change set the clock to 2099: the field takes the year read into its range.
TEST(ClockEntry, TheYearFieldTakesInAYearReadOutsideItsRange)
{
    struct Case {
        const char *name;
        int year;
        int min;
        int max;
    } const cases[] = {
        {"a year within 1901..2099", 2026, 1901, 2099},
        {"2100, one past the end", 2100, 1901, 2100},
        {"1899, before the start", 1899, 1899, 2099},
        {"the ends themselves", 2099, 1901, 2099},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 4 March exists in each of the years, so the year is the one field that can fall outside
        // its usual range.
        const auto date = clock_entry::FieldsFor(ClockKind::Date, {c.year, 3, 4, 5, 6, 7, 0}, true);
        // The range grows just far enough to take in the year read, and on that side alone: 2100
        // gives 1901..2100, 1899 gives 1899..2099.
        EXPECT_EQ(std::tuple(date[0].min, date[0].max, date[0].value), std::tuple(c.min, c.max, c.year));
        // Feeding the shown values straight back plays an operator who presses OK without a
        // change. With a year clamped to 2099, the clock would move back from 2100 here.
        const std::array<int, 3> unchanged{date[0].value, date[1].value, date[2].value};
        EXPECT_EQ(clock_entry::ConfirmedTime(ClockKind::Date, {c.year, 3, 4, 5, 6, 7, 0}, unchanged).year, c.year);
    }
}

// Adds nothing to the machine root fixture; the name of its own groups the clock tests as one
// suite.
class SystemClockTest : public MachineRootTest {};

// One request to set the clock and what should come of it. The refusal and the call are told apart
// because a refusal can arise on either side: NoSuchMoment is decided before the service is asked,
// Refused is the service's own answer.
struct ClockCase {
    const char *name;
    const char *mode;              // how the fake timedated answers
    LocalDateTime time;
    // Empty means the time is set.
    std::optional<platform::ClockRefusal> refusal;
    bool reachesTimedated;
};

// Runs each case against a fake time service on a private bus and checks both ends: the result
// handed back to the caller and the call the service saw. Moments that do not exist use the
// accepting mode, so their refusal cannot have come from the service.
TEST_F(SystemClockTest, SetsTheTimeThroughTimedatedAndReportsEveryRefusal)
{
    // A machine without the bus tools skips the test instead of failing it.
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    const ClockCase cases[] = {
        {"a quarter past ten", "accept", {2026, 12, 31, 10, 15, 0, 0}, std::nullopt, true},
        {"29 February of a leap year", "accept", {2028, 2, 29, 8, 0, 0, 0}, std::nullopt, true},
        {"31 April never asks", "accept", {2026, 4, 31, 8, 0, 0, 0}, platform::ClockRefusal::NoSuchMoment, false},
        {"29 February of a common year", "accept", {2026, 2, 29, 8, 0, 0, 0}, platform::ClockRefusal::NoSuchMoment, false},
        {"hour 24", "accept", {2026, 1, 1, 24, 0, 0, 0}, platform::ClockRefusal::NoSuchMoment, false},
        {"month 0", "accept", {2026, 0, 1, 0, 0, 0, 0}, platform::ClockRefusal::NoSuchMoment, false},
        {"time sync keeps the clock", "ntp", {2026, 12, 31, 10, 15, 0, 0}, platform::ClockRefusal::Refused, true},
        {"polkit says no", "denied", {2026, 12, 31, 10, 15, 0, 0}, platform::ClockRefusal::Refused, true},
    };
    // One bus serves the whole table, while the fake service is started anew for each case because
    // its way of answering is a start argument. The bus is declared first and so outlives each of
    // the services.
    dbus_peers::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    for (const ClockCase &c : cases) {
        SCOPED_TRACE(c.name);
        dbus_peers::FakeService timedated;
        ASSERT_TRUE(timedated.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/entry_dialogs/peers/fake_timedated.py"),
                                    {QString::fromLatin1(c.mode)}))
            << timedated.errors().toStdString();
        // The address points the request at the private bus, where the fake service answers in
        // place of the machine's own.
        const auto set = platform::setLocalTime(c.time, {.busAddress = bus.address(), .useCapability = false, .replyMs = 10000});
        EXPECT_EQ(set.has_value(), !c.refusal);
        // The error may be read only when no value is present. An unexpected success has already
        // failed the check above, and this condition keeps it from going on to read an error that
        // is not there.
        if (c.refusal && !set) {
            EXPECT_EQ(set.error().refusal, *c.refusal);
            if (*c.refusal == platform::ClockRefusal::Refused) {
                EXPECT_FALSE(set.error().detail.isEmpty()) << "the system's reason is kept";
            }
        }
        if (c.reachesTimedated) {
            // Built without a time zone, the QDateTime is in local time, as the entry's fields
            // are. SetTime takes microseconds since the epoch, hence the factor 1000 on Qt's
            // milliseconds; the two numbers after it are the call's relative and interactive
            // flags, 0 for an absolute time and 1 for allowing a password prompt.
            const QDateTime local(QDate(c.time.year, c.time.month, c.time.day), QTime(c.time.hour, c.time.minute, c.time.second));
            EXPECT_EQ(timedated.nextCall(), QStringLiteral("SetTime %1 0 1").arg(local.toMSecsSinceEpoch() * 1000));
        } else {
            // That no call came can be shown only by a wait that runs out, so a limit is given.
            EXPECT_EQ(timedated.nextCall(300), std::nullopt) << "nothing is asked for a moment that does not exist";
        }
    }
}

// Covers two ways of not reaching the service, a working bus on which nobody offers it and an
// address with no bus behind it. Both must give the same refusal, so that the operator reads one
// message for either.
TEST_F(SystemClockTest, WithoutTimedatedTheOperatorHearsItCannotBeReached)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    dbus_peers::PrivateBus bus;   // no timedated on it
    ASSERT_FALSE(bus.address().isEmpty());
    const auto set = platform::setLocalTime({2026, 12, 31, 10, 15, 0, 0}, {.busAddress = bus.address(), .useCapability = false});
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().refusal, platform::ClockRefusal::Unreachable);
    EXPECT_TRUE(clock_entry::ClockFailureText(set.error(), false).startsWith(QStringLiteral("The time was not set")));
    const auto nowhere = platform::setLocalTime({2026, 12, 31, 10, 15, 0, 0},
                                                {.busAddress = QStringLiteral("unix:path=/nonexistent/bus"), .useCapability = false});
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_EQ(nowhere.error().refusal, platform::ClockRefusal::Unreachable);
}

// A drop-down element's items as the decoder leaves them in its slot's region.
class DropDownItemsTest : public ::testing::Test {
protected:
    // Stores a text as the decoder would, in code page bytes. Language and index count from 1
    // here, while the language handed to items() counts from 0: what is stored under language 1 is
    // listed as language 0.
    void item(int slot, int language, int index, const char *utf8)
    {
        screen_model::TextRegion region(*table_, slot);
        region.setItem(language, index, platform::toCodePage(QString::fromUtf8(utf8)));
    }
    // Lists a slot's items through the function under test. A memo is passed for languages 2 and 3
    // alone, since the first two take their texts from the region itself.
    QStringList items(int slot, int count, int language)
    {
        const QStringList memo = language == 2 ? language3_ : language == 3 ? language4_ : QStringList();
        return drop_down::DropDownItems({*table_, slot, count, language, memo,
                                         [](std::string_view bytes) { return platform::fromCodePage(bytes); }});
    }

    // The test framework builds a new fixture for each test, so items stored in one test are not
    // seen by another.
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

// The one rule the drop-down list, the state texts and the button captions read their memo line by.
TEST(MemoLines, SuffixNamesTheLineAndZeroNamesTheFirst)
{
    const QStringList memo{"one", "two", "three"};
    struct Case {
        const char *name;
        std::string_view item;
        int line;
        std::optional<QString> text;
    } const cases[] = {
        {"the last four characters in hexadecimal", "Start0002", 2, "two"},
        {"upper and lower case digits", "x000a", 10, std::nullopt},
        {"no suffix names line 1", "Stop0000", 0, "one"},
        {"no number names line 1", "Idlezz00", 0, "one"},
        {"shorter than a suffix names line 1", "abc", 0, "one"},
        {"exactly a suffix", "0003", 3, "three"},
        {"past the last line, none", "A0004", 4, std::nullopt},
        {"the largest number", "FFFF", 0xFFFF, std::nullopt},
    };
    // LineOrFirst gets the expected line, not the one just computed, so a fault in reading
    // suffixes does not show up as a fault in picking lines.
    for (const Case &c : cases) {
        EXPECT_EQ(memo_lines::SuffixLine(c.item), c.line) << c.name;
        EXPECT_EQ(memo_lines::LineOrFirst(memo, c.line), c.text) << c.name;
    }
    EXPECT_EQ(memo_lines::LineOrFirst(memo, -1), std::nullopt);
    EXPECT_EQ(memo_lines::LineOrFirst({}, 0), std::nullopt) << "an empty list has no first line";
}

// The list has as many entries as were asked for, whatever the region holds; entries without a
// stored text are empty.
TEST_F(DropDownItemsTest, ItemCountAndRegionBounds)
{
    EXPECT_TRUE(items(140, 0, 0).isEmpty()) << "no items, an empty list";
    // A small region holds 20 items per language; item 21 would be language 2's first.
    for (int i = 1; i <= 20; ++i)
        item(150, 1, i, "x0000");
    // Filled on purpose: a read that ran on past item 20 of language 1 would show this text at
    // index 20.
    item(150, 2, 1, "second language0000");
    const QStringList many = items(150, 22, 0);
    ASSERT_EQ(many.size(), 22);
    EXPECT_EQ(many[19], QStringLiteral("x"));
    EXPECT_EQ(many[20], QString()) << "past the region's items nothing of another language is listed";
    EXPECT_EQ(items(255, 2, 0), (QStringList{"", ""})) << "a slot without a region";
}

} // namespace

namespace {

// A field and the place expected for the panel's top left corner. An empty rectangle stands for no
// field.
struct PlaceCase {
    const char *name;
    QRect field;
    QPoint expected;
};

// The panel moves only if it would cover the field, and the sides are tried in the order below,
// above, right, left. A gap of 4 pixels is kept: a field whose lower edge is at 230 puts the panel
// at 234, one starting at 400 puts it at 400 - 4 - 264 = 132. Along the other axis the panel is
// centred on the field: centre 459 less half the width, 165, gives 294.
TEST(PanelPlace, KeepsClearOfTheFieldWhereTheScreenHasRoom)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize panel(330, 264);
    const QPoint first = entry_dialogs::CentredPlace(panel, screen);
    // Centred across, (1024 - 330) / 2 = 347, but 100 pixels above the middle: (768 - 264) / 2 =
    // 252, and 152 is expected.
    ASSERT_EQ(first, QPoint(347, 152));
    const PlaceCase cases[] = {
        {"a field elsewhere leaves the panel where it stands", QRect(10, 700, 100, 30), first},
        {"no field given moves nothing", QRect(), first},
        {"a field under the panel puts it below the field", QRect(400, 200, 120, 30), QPoint(294, 234)},
        {"no room below puts it above", QRect(400, 400, 120, 300), QPoint(294, 132)},
        {"no room below or above puts it to the right", QRect(100, 100, 300, 600), QPoint(404, 267)},
        {"beside the right edge it goes to the left", QRect(600, 100, 424, 600), QPoint(266, 267)},
        {"a field the size of the screen leaves it where it stood", screen, first},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint place = entry_dialogs::PlaceOffField(panel, first, c.field, screen);
        EXPECT_EQ(place, c.expected);
        // A panel left in place is exempt, because a field as large as the screen overlaps it
        // wherever it stands.
        if (place != first) {
            EXPECT_FALSE(QRect(place, panel).intersects(c.field));
        }
        EXPECT_TRUE(screen.contains(QRect(place, panel)) || place == first);
    }
}

} // namespace
