/*
 * Breaks one bevel ring into four strokes whose shared corners each belong to one colour; the
 * shorter overload starts the bottom line at the ring itself.
 */
#include "screen_runtime/gauges/paint_steps.h"

namespace gauges {

void AddRing(std::vector<PaintStep> &steps, int W, int H, int k, uint32_t topLeft, uint32_t bottomRight)
{
    AddRing(steps, W, H, k, topLeft, bottomRight, k);
}

void AddRing(std::vector<PaintStep> &steps, int W, int H, int k, uint32_t topLeft, uint32_t bottomRight,
             int bottomStart)
{
    steps.emplace_back(Stroke{{k, k}, {W - 1 - k, k}, 1, topLeft});
    steps.emplace_back(Stroke{{k, k}, {k, H - 1 - k}, 1, topLeft});
    // Strokes omit their end point, so ending at W - k paints the bottom right corner.
    steps.emplace_back(Stroke{{bottomStart, H - 1 - k}, {W - k, H - 1 - k}, 1, bottomRight});
    steps.emplace_back(Stroke{{W - 1 - k, k}, {W - 1 - k, H - 1 - k}, 1, bottomRight});
}

} // namespace gauges
