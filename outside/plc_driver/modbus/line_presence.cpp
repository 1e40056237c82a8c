/*
 * Times the tries to reopen a lost device; a repeated loss report leaves the running pause
 * untouched.
 */
#include "outside/plc_driver/modbus/line_presence.h"

#include <algorithm>

namespace outside::modbus {

bool LinePresence::wentAway(Clock::time_point now)
{
    if (state_ == State::Gone)
        return false;
    state_ = State::Gone;
    pause_ = kFirstPause;
    nextTry_ = now + pause_;
    return true;
}

void LinePresence::tryFailed(Clock::time_point now)
{
    // Pauses run 1, 2, 4, 8, 16 and then 30 s.
    pause_ = std::min<std::chrono::milliseconds>(pause_ * 2, kLongestPause);
    nextTry_ = now + pause_;
}

void LinePresence::back()
{
    state_ = State::Open;
    pause_ = kFirstPause;
}

} // namespace outside::modbus
