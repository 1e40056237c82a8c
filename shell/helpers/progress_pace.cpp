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
    shownAt_ = now_();
}

bool ProgressPace::due(uint64_t done)
{
    const GaugeFace face = gaugeFace(done, total_, pixels_);
    if (face == shown_)
        return false;
    // The clock is read only for a step that would change the face: most steps cost a division.
    const Clock::time_point at = now_();
    if (done < total_ && at - shownAt_ < interval_)
        return false;
    shown_ = face;
    shownAt_ = at;
    return true;
}

} // namespace shell
