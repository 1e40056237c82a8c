// Draws the plans of the bar graph, the slider and the seven-segment display on an element
// image's bitmap, with the canvas rules of the element images.
#pragma once

#include "screen_runtime/gauges/bar_geometry.h"
#include "screen_runtime/gauges/segment_geometry.h"
#include "screen_runtime/gauges/slider_geometry.h"

class QImage;

namespace gauges {

void PaintBar(QImage &image, const BarPlan &plan);
void PaintSlider(QImage &image, const SliderPlan &plan);
void PaintSegments(QImage &image, const SegmentPlan &plan);

} // namespace gauges
