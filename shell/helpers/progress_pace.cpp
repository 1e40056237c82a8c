#include "shell/helpers/progress_pace.h"

#include <algorithm>

namespace shell {

namespace {

__extension__ using Wide = unsigned __int128;

// done * scale / total without the product overflowing for totals of any size.
uint64_t share(uint64_t done, uint64_t total, uint64_t scale)
{
    const Wide product = static_cast<Wide>(std::min(done, total)) * scale;
    return static_cast<uint64_t>(product / total);
}

// The least step d with d * scale / total >= level.
uint64_t stepReaching(uint64_t level, uint64_t total, uint64_t scale)
{
    if (scale == 0)
        return UINT64_MAX;
    const Wide step = (static_cast<Wide>(level) * total + scale - 1) / scale;
    return step > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(step);
}

// The first step at which the face is no longer this one: the next percent or the next pixel.
uint64_t firstStepPast(const GaugeFace &face, uint64_t total, uint32_t pixels)
{
    return std::min(stepReaching(face.percent + 1, total, 100), stepReaching(face.filled + 1, total, pixels));
}

} // namespace

GaugeFace gaugeFace(uint64_t done, uint64_t total, uint32_t pixels)
{
    if (total == 0)
        return {100, pixels};
    return {share(done, total, 100), share(done, total, pixels)};
}

ProgressPace::ProgressPace(Now now, std::chrono::milliseconds interval) : now_(std::move(now)), interval_(interval) {}

void ProgressPace::start(uint64_t total, uint32_t pixels)
{
    total_ = total;
    pixels_ = pixels;
    shown_ = gaugeFace(0, total, pixels);
    next_ = firstStepPast(shown_, total, pixels);
    shownAt_ = now_();
}

// A face that came too soon is shown with the next change after the interval; the clock is read
// only for a step that changes the face.
bool ProgressPace::faceDue(uint64_t done)
{
    const bool last = done >= total_;
    const GaugeFace face = gaugeFace(done, total_, pixels_);
    next_ = firstStepPast(face, total_, pixels_);
    if (face == shown_)
        return false;
    const Clock::time_point at = now_();
    if (!last && at - shownAt_ < interval_)
        return false;
    shown_ = face;
    shownAt_ = at;
    return true;
}

} // namespace shell
