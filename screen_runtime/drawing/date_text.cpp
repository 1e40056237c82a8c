/*
 * Builds the text of a date or time element from a clock reading, with one fixed layout per format
 * number. DateTimeText chooses between dateText and timeText and can put a weekday name before the
 * date; the time path ignores the weekday.
 */
#include "screen_runtime/drawing/date_text.h"

#include "shell/helpers/helpers.h"

#include <array>
#include <string_view>

namespace drawing {

namespace {

constexpr std::array<std::string_view, 7> kChineseWeekdays{"星期日 ", "星期一 ", "星期二 ", "星期三 ",
                                                           "星期四 ", "星期五 ", "星期六 "};
constexpr std::array<std::string_view, 7> kEnglishWeekdays{"SUN ", "MON ", "TUE ", "WED ", "THU ", "FRI ", "SAT "};

std::string two(int value) { return shell::PadTwoDigits(std::to_string(value)); }
std::string plain(int value) { return std::to_string(value); }

std::string dateText(int format, const ClockReading &c)
{
    switch (format) {
    case 0:
        // Only the month goes through two here; the day is plain, so the 5th reads 5日.
        return plain(c.year) + "年" + two(c.month) + "月" + plain(c.day) + "日";
    case 1:
        return plain(c.year) + "-" + two(c.month) + "-" + two(c.day);
    case 2:
        return two(c.month) + "/" + two(c.day) + "/" + plain(c.year);
    case 3:
        return plain(c.year) + "/" + two(c.month) + "/" + two(c.day);
    default:
        return {};
    }
}

// The hour is plain in every layout, while minutes and seconds go through two.
std::string timeText(int format, const ClockReading &c)
{
    switch (format) {
    case 0:
        return plain(c.hour) + "时" + two(c.minute) + "分" + two(c.second) + "秒";
    case 1:
        return plain(c.hour) + "时" + two(c.minute) + "分";
    case 2:
        return plain(c.hour) + ":" + two(c.minute) + ":" + two(c.second);
    case 3:
        return plain(c.hour) + ":" + two(c.minute);
    default:
        return {};
    }
}

} // namespace

std::string DateTimeText(bool isDate, int format, bool withWeekday, int projectLanguage, const ClockReading &clock)
{
    if (!isDate)
        return timeText(format, clock);
    std::string text = dateText(format, clock);
    // The weekday indexes a seven-entry array, so a value outside 0..6 leaves the date without a
    // name.
    if (withWeekday && clock.weekday >= 0 && clock.weekday < 7) {
        const auto &names = projectLanguage == 0 ? kChineseWeekdays : kEnglishWeekdays;
        // The names carry their own trailing space, so no separator is added.
        text.insert(0, names[static_cast<size_t>(clock.weekday)]);
    }
    return text;
}

} // namespace drawing
