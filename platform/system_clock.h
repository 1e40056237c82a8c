// Setting the PC's local time, as the date and time entry asks for it: through systemd-timedated
// on the system bus (polkit decides who may), or the process's own clock call when it holds the
// capability to set the clock.
#pragma once

#include <QString>

#include <functional>

#include <expected>

class QObject;

namespace platform {

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

enum class ClockRefusal {
    NoSuchMoment,   // 31 February, hour 24, a local time a daylight-saving change skips
    Refused,        // the system said no: polkit, automatic time sync, a failed call
    Unreachable,    // no timedated to ask and no capability to set the clock
};

struct ClockFailure {
    ClockRefusal refusal = ClockRefusal::Refused;
    QString detail;   // the system's own words, for the operator and the recent events
};

// Where a clock change goes. The product asks timedated on the system bus and, when that cannot
// be done, sets the clock itself if it may. Tests name a private bus with a fake timedated on it
// and never let the process touch the machine's clock.
struct ClockRoute {
    QString busAddress;            // empty: the system bus
    bool useCapability = true;     // clock_settime, without timedated, when the process holds CAP_SYS_TIME
    int replyMs = 30000;           // polkit may ask the user first
};

std::expected<void, ClockFailure> setLocalTime(const LocalDateTime &time, const ClockRoute &route = {});

// The same without waiting: the event loop goes on while timedated (and polkit's password prompt)
// answers, and `done` runs on the thread of `context` with the outcome; not when `context` is gone.
using ClockDone = std::function<void(std::expected<void, ClockFailure>)>;
void setLocalTimeAsync(const LocalDateTime &time, const ClockRoute &route, QObject *context, ClockDone done);

// True when the process may set the clock itself (CAP_SYS_TIME in its effective set).
bool holdsClockCapability();

} // namespace platform
