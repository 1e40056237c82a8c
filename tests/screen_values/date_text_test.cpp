/*
 * Checks the text of a date or a time for a given clock reading. The reading is passed in as plain
 * fields, so no case depends on the PC's clock. One table runs the formats over a fixed Monday,
 * and a second test takes other weekdays and two-digit fields.
 */
#include "screen_runtime/drawing/date_text.h"

#include <gtest/gtest.h>

namespace {

using drawing::ClockReading;
using drawing::DateTimeText;

struct DateCase {
    const char *name;
    bool isDate;
    int format;
    bool withWeekday;
    int language;
    const char *expected;
};

TEST(DateTimeText, EveryFormat)
{
    // Monday 2024-01-01 08:05:09.
    const ClockReading clock{2024, 1, 1, 8, 5, 9, 1};
    // Languages count from 0 here, one below the number in the case's name: 0 gives the Chinese
    // weekday, 1 and 3 the English one. An unknown format gives an empty text.
    const DateCase cases[] = {
        {"date 0 keeps the day unpadded", true, 0, false, 0, "2024年01月1日"},
        {"date 1", true, 1, false, 0, "2024-01-01"},
        {"date 2", true, 2, false, 0, "01/01/2024"},
        {"date 3", true, 3, false, 0, "2024/01/01"},
        {"date unknown format", true, 4, false, 0, ""},
        {"weekday in English for language 2", true, 1, true, 1, "MON 2024-01-01"},
        {"weekday in Chinese for language 1", true, 1, true, 0, "星期一 2024-01-01"},
        {"weekday in English for language 4", true, 3, true, 3, "MON 2024/01/01"},
        {"time 0 keeps the hour unpadded", false, 0, false, 0, "8时05分09秒"},
        {"time 1", false, 1, false, 0, "8时05分"},
        {"time 2", false, 2, false, 0, "8:05:09"},
        {"time 3", false, 3, false, 0, "8:05"},
        {"time takes no weekday", false, 3, true, 0, "8:05"},
        {"time unknown format", false, 9, false, 0, ""},
    };
    for (const DateCase &c : cases)
        EXPECT_EQ(DateTimeText(c.isDate, c.format, c.withWeekday, c.language, clock), c.expected) << c.name;
}

TEST(DateTimeText, SundayFirstAndTwoDigitFields)
{
    // The last field is the weekday counted from Sunday as 0, so 2023-12-31 carries 0 and Saturday
    // 2024-03-02 carries 6.
    const ClockReading sunday{2023, 12, 31, 23, 59, 58, 0};
    EXPECT_EQ(DateTimeText(true, 0, true, 0, sunday), "星期日 2023年12月31日");
    EXPECT_EQ(DateTimeText(true, 2, true, 1, ClockReading{2024, 3, 2, 0, 0, 0, 6}), "SAT 03/02/2024");
    EXPECT_EQ(DateTimeText(false, 2, false, 0, sunday), "23:59:58");
}

} // namespace
