// Where simulation mode's round menu buttons and marquee go: on the rim around the screen area,
// inside the window's rounded outline.
#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>

namespace orvex {

// The size of the corners' rounding of the panel-shaped window.
inline constexpr int kPanelCorner = 98;

QRegion panelOutline(QSize window, int corner = kPanelCorner);

struct PanelFrame {
    std::array<QRect, 3> buttons;   // left, middle, right
    QRect marquee;
};

// window: the panel-shaped window; screen: the screen area as the layout places it in the window.
// The buttons sit on the rim above the screen area, the marquee on the rim below it, each clear
// of the screen area and of the rounded corners.
PanelFrame planPanelFrame(QSize window, QRect screen, QSize button, int marqueeHeight, int corner = kPanelCorner);

} // namespace orvex
