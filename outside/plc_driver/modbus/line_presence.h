// Whether the device behind a serial line is there: open, or gone since a time and tried again
// after pauses that double from 1 s to 30 s, so that a USB adapter put back is taken up again
// by the open link without the line being hammered while it stays out.
#pragma once

#include <chrono>

namespace outside::modbus {

class LinePresence {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstPause{1};
    static constexpr std::chrono::seconds kLongestPause{30};

    enum class State { Open, Gone };

    State state() const { return state_; }
    // Open -> Gone: the first try comes a pause later. False when it was gone already.
    bool wentAway(Clock::time_point now);
    // Gone: whether the pause since the last try is over.
    bool dueToTry(Clock::time_point now) const { return state_ == State::Gone && now >= nextTry_; }
    // Gone: the device could not be opened; the next pause is twice the last, at most the longest.
    void tryFailed(Clock::time_point now);
    // Gone -> Open.
    void back();
    // The pause before the next try.
    std::chrono::milliseconds pause() const { return pause_; }

private:
    State state_ = State::Open;
    std::chrono::milliseconds pause_{kFirstPause};
    Clock::time_point nextTry_{};
};

} // namespace outside::modbus
