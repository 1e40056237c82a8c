// Whether one end of a download asks its socket again before it sleeps, learned from how its own
// last waits ended. An answer that came while it asked saved a sleep and a wake-up; a wait that
// ran out only took the processor the other end needed, as it does while other programs keep
// the processors busy. No load figure tells that for the processors
// a program may run on: the machine's load average counts all of them, and lags by a minute.
#pragma once

#include <algorithm>
#include <chrono>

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

    // Closed for good with fewer processors than that. With probeAfter, a closed gate also tries
    // once its last try is that old, for an end whose chances come far apart: where others keep
    // the thread between them, a probe every kProbeEvery chances would keep it closed for long
    // after the other end answers quickly again.
    explicit SpinGate(int processors, std::chrono::microseconds probeAfter = {})
        : enoughProcessors_(processors >= kProcessorsNeeded), probeAfter_(probeAfter) {}

    // Whether to ask again this time.
    bool open()
    {
        if (!enoughProcessors_)
            return false;
        return credit_ > 0 || ++closedWaits_ % kProbeEvery == 0;
    }
    // The same, at now, for a gate made with probeAfter.
    bool open(std::chrono::steady_clock::time_point now)
    {
        const bool due = probeAfter_.count() > 0 && now - lastTry_ >= probeAfter_;
        if (!open() && !(enoughProcessors_ && due))
            return false;
        lastTry_ = now;
        return true;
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
    std::chrono::microseconds probeAfter_;
    std::chrono::steady_clock::time_point lastTry_{};
    int credit_ = 1;
    unsigned closedWaits_ = 0;
};

} // namespace platform
