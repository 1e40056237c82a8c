// The element images' canvas rules on a Qt painter: a rectangle (l, t, r, b) covers columns l..r-1
// and rows t..b-1, and a line leaves out its end point.
#pragma once

#include <QColor>
#include <QPoint>

class QPainter;

namespace drawing {

void FillRectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &colour);
// The outline of the same rectangle with a one-pixel pen; the inside is left alone.
void FrameRectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &pen);
// A one-pixel line from `from` towards `to`, without the pixel at `to`.
void CanvasLine(QPainter &painter, QPoint from, QPoint to, const QColor &pen);

} // namespace drawing
