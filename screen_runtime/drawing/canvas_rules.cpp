/*
 * Paints rectangles and lines with fillRect alone, so Qt's pen stroking does not decide which
 * pixels are covered. FrameRectangle chains four CanvasLine calls, each starting at the pixel the
 * previous one left out.
 */
#include "screen_runtime/drawing/canvas_rules.h"

#include <QPainter>

#include <cstdlib>

namespace drawing {

void FillRectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &colour)
{
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), colour);
}

void FrameRectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &pen)
{
    if (right <= left || bottom <= top)
        return;
    // The four sides as lines that each leave out their end, which together cover the border once.
    CanvasLine(painter, {left, top}, {right - 1, top}, pen);
    CanvasLine(painter, {right - 1, top}, {right - 1, bottom - 1}, pen);
    CanvasLine(painter, {right - 1, bottom - 1}, {left, bottom - 1}, pen);
    CanvasLine(painter, {left, bottom - 1}, {left, top}, pen);
    // A 1 x 1 rectangle makes all four lines empty, so this fill is what paints its pixel.
    if (right - left == 1 || bottom - top == 1)
        FillRectangle(painter, left, top, right, bottom, pen);
}

void CanvasLine(QPainter &painter, QPoint from, QPoint to, const QColor &pen)
{
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    int x = from.x();
    int y = from.y();
    // The error term decides at each pixel whether to step in x, in y or in both. From (0,0) to
    // (3,1) it starts at 3 - 1 = 2, and the line paints (0,0), (1,0) and (2,1).
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        painter.fillRect(QRect(x, y, 1, 1), pen);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    painter.restore();
}

} // namespace drawing
