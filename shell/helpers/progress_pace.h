// When a progress gauge is worth painting: a job of many steps changes what a gauge draws only
// now and then, and a paint costs more than a step, so the steps are shown at a pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace shell {

// What a gauge draws of a job: its percent text and how many pixels of its bar are filled.
struct GaugeFace {
    uint64_t percent = 0;
    uint64_t filled = 0;
    bool operator==(const GaugeFace &) const = default;
};

// done of total steps on a bar `pixels` wide; a job of no steps is drawn full.
GaugeFace gaugeFace(uint64_t done, uint64_t total, uint32_t pixels);

// Tells which steps of a job to show: a step that changes the face when the last showing is at
// least an interval old, and the last step always, so that the gauge ends full and moves at most
// 1 s / interval times a second in between. A face that came too soon is shown with the next
// change after the interval. One thread asks, any thread may own it.
class ProgressPace {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    // 25 paints a second look continuous to the eye.
    static constexpr std::chrono::milliseconds kInterval{40};

    explicit ProgressPace(Now now = Clock::now, std::chrono::milliseconds interval = kInterval);

    // A new job: its empty face counts as shown now.
    void start(uint64_t total, uint32_t pixels);
    // Whether step done is to be shown now; when it is, it counts as shown. Most steps change
    // nothing the gauge draws and are told so by one comparison, here where the caller inlines it.
    bool due(uint64_t done) { return (done >= next_ || done >= total_) && faceDue(done); }

    uint64_t total() const { return total_; }

private:
    bool faceDue(uint64_t done);

    Now now_;
    std::chrono::milliseconds interval_;
    uint64_t total_ = 0;
    uint32_t pixels_ = 0;
    GaugeFace shown_;
    uint64_t next_ = 0;   // the first step whose face differs from the last one looked at
    Clock::time_point shownAt_{};
};

} // namespace shell
