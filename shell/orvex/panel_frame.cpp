#include "shell/orvex/panel_frame.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvex {

namespace {

// How far in from the window's left or right edge a band of rows has to start so that all of it
// lies inside the rounding: the row of the band that reaches furthest into a corner decides.
int cornerInset(int top, int bottom, int height, int corner)
{
    const double radius = corner / 2.0;
    const double into = std::max({radius - top, bottom + 1 - (height - radius), 0.0});
    if (into <= 0.0)
        return 0;
    const double dy = std::min(into, radius);
    // One pixel more for the steps of the outline's polygon.
    return static_cast<int>(std::ceil(radius - std::sqrt(radius * radius - dy * dy))) + 1;
}

} // namespace

QRegion panelOutline(QSize window, int corner)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, window.width(), window.height()), corner / 2.0, corner / 2.0);
    return QRegion(outline.toFillPolygon().toPolygon());
}

PanelFrame planPanelFrame(QSize window, QRect screen, QSize button, int marqueeHeight, int corner)
{
    PanelFrame frame;
    const int top = std::max(0, (screen.top() - button.height()) / 2);
    const int buttonInset = cornerInset(top, top + button.height() - 1, window.height(), corner);
    const int left = std::max(screen.left(), buttonInset);
    // The right one as the designer placed it, 20 pixels in from the screen area's right edge,
    // unless the corner needs it further in.
    const int right = std::min(screen.left() + screen.width() - 20, window.width() - buttonInset - button.width());
    frame.buttons[0] = QRect(QPoint(left, top), button);
    frame.buttons[1] = QRect(QPoint(screen.left() + (screen.width() - button.width()) / 2, top), button);
    frame.buttons[2] = QRect(QPoint(right, top), button);

    const int below = window.height() - (screen.bottom() + 1);
    const int height = std::clamp(marqueeHeight, 0, std::max(0, below));
    const int marqueeTop = screen.bottom() + 1 + (below - height) / 2;
    const int marqueeInset = cornerInset(marqueeTop, marqueeTop + height - 1, window.height(), corner);
    const int marqueeLeft = std::max(screen.left(), marqueeInset);
    const int marqueeRight = std::min(screen.right(), window.width() - 1 - marqueeInset);
    frame.marquee = QRect(marqueeLeft, marqueeTop, std::max(0, marqueeRight - marqueeLeft + 1), height);
    return frame;
}

} // namespace orvex
