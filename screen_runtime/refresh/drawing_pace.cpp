/*
 * Tracks one pending drawing: changed() gives its delay once, then nothing until drawn() restarts
 * the spacing. Changes 5 ms after a drawing wait 15 ms.
 */
#include "screen_runtime/refresh/drawing_pace.h"

namespace screen_refresh {

std::optional<DrawingPace::Clock::duration> DrawingPace::changed(Clock::time_point now)
{
    if (waiting_)
        return std::nullopt;
    waiting_ = true;
    if (!last_ || now - *last_ >= kSpacing)
        return Clock::duration::zero();
    return *last_ + kSpacing - now;
}

void DrawingPace::drawn(Clock::time_point now)
{
    last_ = now;
    waiting_ = false;
}

} // namespace screen_refresh
