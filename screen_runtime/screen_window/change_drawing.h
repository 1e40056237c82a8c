// The drawing of what the link's blocks changed, for the screen windows shown: told of a change,
// it draws at once or, within the pace's spacing of the last drawing, once its single-shot timer
// runs out. The drawing takes every change that came until then.
#pragma once

#include "screen_runtime/refresh/drawing_pace.h"
#include "shell/registers/register_images.h"

#include <QTimer>

#include <functional>

namespace orvex {

class ChangeDrawing {
public:
    using Clock = screen_refresh::DrawingPace::Clock;
    // take gives the changes since it was last called; draw hands them to the screen windows.
    ChangeDrawing(std::function<registers::ImageChanged()> take,
                  std::function<void(const registers::ImageChanged &)> draw);

    // Called on the main thread for each notice of a change.
    void changed();
    bool waiting() const { return pace_.waiting(); }
    // Tests step time by hand.
    void setClock(Clock::time_point (*now)()) { now_ = now != nullptr ? now : &Clock::now; }

private:
    void drawNow();

    std::function<registers::ImageChanged()> take_;
    std::function<void(const registers::ImageChanged &)> draw_;
    screen_refresh::DrawingPace pace_;
    QTimer timer_;
    Clock::time_point (*now_)() = &Clock::now;
};

} // namespace orvex
