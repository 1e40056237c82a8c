// The texts of the date and time elements, from a clock reading.
#pragma once

#include <string>

namespace drawing {

struct ClockReading {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int weekday = 0; // 0 Sunday .. 6 Saturday
};

// UTF-8. isDate picks the date element (else the time element); format is its AreaFormat, and
// an unknown format gives an empty text. The weekday goes in front of a date when asked, in
// Chinese for project language 1 (language 0 in $8200) and in English otherwise.
std::string DateTimeText(bool isDate, int format, bool withWeekday, int projectLanguage, const ClockReading &clock);

} // namespace drawing
