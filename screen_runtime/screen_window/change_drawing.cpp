/*
 * Paces drawing of register changes: changed() asks the pace how long to wait, then draws at once
 * or starts the timer, and both ways end in drawNow().
 */
#include "screen_runtime/screen_window/change_drawing.h"

#include <chrono>
#include <utility>

namespace orvex {

ChangeDrawing::ChangeDrawing(std::function<registers::ImageChanged()> take,
                             std::function<void(const registers::ImageChanged &)> draw)
    : take_(std::move(take)), draw_(std::move(draw))
{
    timer_.setSingleShot(true);
    // A coarse timer may run out several milliseconds late: the wait is short on purpose.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { drawNow(); });
}

void ChangeDrawing::changed()
{
    const auto wait = pace_.changed(now_());
    if (!wait)
        return;
    if (*wait <= Clock::duration::zero()) {
        drawNow();
        return;
    }
    // Rounded up, so a wait of 2.3 ms becomes 3 ms and the timer does not fire before the spacing
    // is over.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(*wait));
}

void ChangeDrawing::drawNow()
{
    // A direct draw may come while the timer still runs; stopping it spares a second drawing.
    timer_.stop();
    pace_.drawn(now_());
    const registers::ImageChanged changes = take_();
    if (!changes.empty())
        draw_(changes);
}

} // namespace orvex
