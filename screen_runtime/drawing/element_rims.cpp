/*
 * Draws an element's rim as two nested one-pixel rings, each with one colour for its top and left
 * sides and another for its bottom and right. DrawRim picks the colours and DrawRing paints them.
 */
#include "screen_runtime/drawing/element_rims.h"

#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/drawing_color.h"

#include <QImage>
#include <QPainter>

namespace drawing {

void DrawRing(QImage &image, int W, int H, int k, const QColor &topLeft, const QColor &bottomRight)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    CanvasLine(painter, {k, k}, {W - 1 - k, k}, topLeft);
    CanvasLine(painter, {k, k}, {k, H - 1 - k}, topLeft);
    // CanvasLine omits its end pixel, so ending at W - k is what paints the bottom-right corner:
    // with W = 10 and k = 0 the last column painted is 9.
    CanvasLine(painter, {k, H - 1 - k}, {W - k, H - 1 - k}, bottomRight);
    CanvasLine(painter, {W - 1 - k, k}, {W - 1 - k, H - 1 - k}, bottomRight);
}

void DrawRim(QImage &image, int W, int H, Rim rim)
{
    const QColor white = DrawingColor(kWhite);
    const QColor scrollBar = DrawingColor(SystemColor::ScrollBar);
    const QColor shadow = DrawingColor(SystemColor::ButtonShadow);
    const QColor darkShadow = DrawingColor(SystemColor::DarkShadow3D);
    if (rim == Rim::Sunken) {
        DrawRing(image, W, H, 0, shadow, white);
        DrawRing(image, W, H, 1, darkShadow, scrollBar);
    } else {
        DrawRing(image, W, H, 0, scrollBar, darkShadow);
        DrawRing(image, W, H, 1, white, shadow);
    }
}

} // namespace drawing
