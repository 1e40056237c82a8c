// When the elements that received blocks changed are drawn between passes: at once after a quiet
// spell, else once the spacing since the last such drawing has passed, with every change that
// came meanwhile in that one drawing. A link that broadcasts block after block then costs the
// screen at most one drawing per spacing besides its pass.
#pragma once

#include <chrono>
#include <optional>

namespace screen_refresh {

class DrawingPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSpacing{20};

    // Changes came at now: how long to wait before drawing them, zero to draw at once; nothing
    // when a drawing is already waiting, which takes them too.
    std::optional<Clock::duration> changed(Clock::time_point now);
    // The changes were drawn at now.
    void drawn(Clock::time_point now);
    bool waiting() const { return waiting_; }

private:
    std::optional<Clock::time_point> last_;
    bool waiting_ = false;
};

} // namespace screen_refresh
