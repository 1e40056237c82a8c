// Draws a renderer's plan on an element image's bitmap, step by step in the plan's order.
#pragma once

#include "screen_runtime/gauges/paint_steps.h"

#include <QBrush>
#include <QFont>

#include <span>

class QImage;

namespace gauges {

// The platform's brush styles 0..7; hatches leave the background between their lines.
Qt::BrushStyle BrushStyleOf(int style);

// Labels use font; their bytes are in the project code page. A plan that does not draw leaves
// the image alone.
void PaintPlan(QImage &image, const StepPlan &plan, const QFont &font = {});
// Labels use fonts[label.font], or the default font past the list.
void PaintPlan(QImage &image, const StepPlan &plan, std::span<const QFont> fonts);

} // namespace gauges
