// The pipe elbow: two shaded pipe pieces joined at a mitre, on white that stays transparent.
#pragma once

#include <cstdint>

class QImage;

namespace gauges {

// Redraws image (its size kept) as the elbow of shape 0 (left and bottom), 1 (left and top),
// 2 (top and right) or 3 (right and bottom), shaded from colour1 to colour2; any other shape
// leaves it white. White in either colour becomes RGB 254, 255, 255 so that white stays free as
// the transparent key.
void ConduitTieInSculpt(QImage &image, int shape, uint32_t colour1, uint32_t colour2);

} // namespace gauges
