// The date and time entry without its form: the labels and limits of its three fields by element
// kind, and the local time that OK sets from them and from the time read when it opened.
#pragma once

#include "platform/system_clock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace clock_entry {

enum class ClockKind { Date, Time };

// Date for ekDate, time for ekTime, none for any other kind.
std::optional<ClockKind> ClockKindOf(uint8_t kind);

struct Field {
    QString label;
    int min = 0;
    int max = 0;
    int value = 0;
};

// The year field runs from 1901 to 2099, and takes in the year read when a clock stands outside
// those: OK without a change must not set a year the operator never entered.
std::array<Field, 3> FieldsFor(ClockKind kind, const platform::LocalDateTime &now, bool chineseUI);

// A date entry keeps the time of day read on show, a time entry the date read on show, so a
// dialog left open across midnight still sets the day it showed. Milliseconds are 0.
platform::LocalDateTime ConfirmedTime(ClockKind kind, const platform::LocalDateTime &readOnShow,
                                      const std::array<int, 3> &fields);

// What the operator and the recent events read when the clock was not set.
QString ClockFailureText(const platform::ClockFailure &failure, bool chineseUI);
// The recent event of a clock the system set after the entry had been closed without waiting.
QString SetAfterCloseText(const platform::LocalDateTime &time, bool chineseUI);

} // namespace clock_entry
