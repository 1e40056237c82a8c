// Which stations of link 1's station read list rest: one that leaves a few reads running
// unanswered is asked only now and then until it answers again, so that a station answering
// late, garbled or not at all no longer costs its neighbours a time-out for every read of it.
#pragma once

#include <map>

namespace merlo {

class StationRest {
public:
    // Reads running unanswered before a station rests.
    static constexpr int kMissesBeforeRest = 3;
    // A resting station is asked again once this many of its time-outs have passed since it last
    // missed: it then takes at most a ninth of the line's time, whatever its neighbours take.
    static constexpr int kRestTimeouts = 8;

    enum class Change { None, Rests, AnswersAgain };

    // Whether a read of the station may go out at this poll tick.
    bool mayAsk(int station, long tick) const;
    Change answered(int station);
    Change missed(int station, long tick, int timeoutTicks);
    void clear() { stations_.clear(); }

private:
    struct Health {
        int misses = 0;         // reads running unanswered
        long restsUntil = 0;    // the tick from which it may be asked again
    };
    std::map<int, Health> stations_;
};

} // namespace merlo
