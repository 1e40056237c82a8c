// Whether one end of a download asks its socket again before it sleeps, learned from how its own
// last waits ended. An answer that came while it asked saved a sleep and a wake-up; a wait that
// ran out only took the processor the other end needed, as it does while other programs keep
// the processors busy. No load figure tells that for the processors
// a program may run on: the machine's load average counts all of them, and lags by a minute.
#pragma once

#include <algorithm>

namespace platform {

class SpinGate {
public:
    // Several misses close the gate at once; a closed gate still tries one wait in kProbeEvery,
    // so that it opens again once the other end is answering quickly.
    static constexpr int kMaxCredit = 8;
    static constexpr int kMissCost = 4;
    static constexpr unsigned kProbeEvery = 32;

    // While a download runs, its two ends and the receiver's file writer each want a processor;
    // with fewer, a wait takes one that another of them needs, answered or not. (Client mode's
    // download benchmark, 5 MiB: on two processors 107-116 ms asking against 84-91 ms sleeping; on
    // three 62 against 99 ms.)
    static constexpr int kProcessorsNeeded = 3;

    // Closed for good with fewer processors than that.
    explicit SpinGate(int processors) : enoughProcessors_(processors >= kProcessorsNeeded) {}

    // Whether to ask again this time.
    bool open()
    {
        if (!enoughProcessors_)
            return false;
        return credit_ > 0 || ++closedWaits_ % kProbeEvery == 0;
    }

    // How the wait open() allowed ended: with the answer while asking, or not.
    void ended(bool answered)
    {
        credit_ = answered ? std::min(kMaxCredit, credit_ + 1) : std::max(0, credit_ - kMissCost);
        if (credit_ > 0)
            closedWaits_ = 0;
    }

private:
    bool enoughProcessors_;
    int credit_ = 1;
    unsigned closedWaits_ = 0;
};

} // namespace platform
