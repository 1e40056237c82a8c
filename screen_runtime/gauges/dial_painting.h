// Draws the plans of the dial gauge, the rotating pointer and the arc gauge on an element image's
// bitmap, step by step in the plan's order.
#pragma once

#include "screen_runtime/gauges/dial_geometry.h"

#include <QFont>

class QImage;

namespace gauges {

// The labels use font; their bytes are in the project code page.
void PaintDial(QImage &image, const DialPlan &plan, const QFont &font);

} // namespace gauges
