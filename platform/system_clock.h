// Setting the PC's local time, as the date and time entry asks for it.
#pragma once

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

// Refuses a time that names no real moment (31 February, hour 24), as the system call did. The
// machine's clock is set only when ZEMLOR_ALLOW_SETCLOCK is 1 (and the process may set it);
// otherwise an accepted request is appended to <root>/run/clock.log, so that no test or demo
// moves a machine's clock.
bool setLocalTime(const LocalDateTime &time);

} // namespace platform
