// The rims the renderers draw around an element image in the platform's system colours.
#pragma once

#include <QColor>

class QImage;

namespace drawing {

enum class Rim { Sunken, Raised };

// Ring k (0 outer) of an image of W x H: the top-left pair is (k, k)->(W-1-k, k) and
// (k, k)->(k, H-1-k), the bottom-right pair (k, H-1-k)->(W-k, H-1-k) and (W-1-k, k)->(W-1-k, H-1-k).
void DrawRing(QImage &image, int W, int H, int ring, const QColor &topLeft, const QColor &bottomRight);

// The two-ring rims: sunken (the edit look) and raised.
void DrawRim(QImage &image, int W, int H, Rim rim);

} // namespace drawing
