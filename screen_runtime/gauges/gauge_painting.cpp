/*
 * Turns finished bar, slider and segment plans into pixels on the caller's image; positions and
 * colours come ready from the plan, and what is decided here is the paint order. Each entry point
 * returns at once on a null image, covers the whole image with the background, then lays the
 * plan's shapes over it, so later shapes hide earlier ones. The small helpers share one painter,
 * except the gradient bar, which works on the image itself and opens its own.
 */
#include "screen_runtime/gauges/gauge_painting.h"

#include "screen_runtime/gauges/step_painting.h"

#include "outside/picman/picman.h"
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/drawing/element_rims.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <array>

namespace gauges {

namespace {

using drawing::DrawingColor;

// A rectangle filled with the brush and outlined with the pen, both within l..r-1, t..b-1.
void rectangle(QPainter &painter, const Rect &r, const QBrush &brush, const QColor &pen)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The fill covers the full rectangle first and the frame then overwrites its outermost pixels,
    // so reversing the two would lose the outline.
    painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), brush);
    drawing::FrameRectangle(painter, r.left, r.top, r.right, r.bottom, pen);
}

void fillOnly(QPainter &painter, const Rect &r, const QBrush &brush)
{
    if (r.right > r.left && r.bottom > r.top)
        painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), brush);
}

void polygon(QPainter &painter, const Point *points, size_t count, const QColor &brush, const QColor &pen)
{
    QPolygon shape;
    for (size_t i = 0; i < count; ++i)
        shape << QPoint(points[i].x, points[i].y);
    // The one-pixel pen runs along the polygon's own edge, so a pen in the background colour trims
    // the shape and parts it from its neighbours.
    painter.setPen(QPen(pen, 1));
    painter.setBrush(brush);
    painter.drawPolygon(shape);
}

void paintSolidBar(QPainter &painter, const BarPlan &p)
{
    const QBrush brush(DrawingColor(p.foreground), BrushStyleOf(p.fillStyle));
    if (p.blackOutline)
        rectangle(painter, p.bar, brush, Qt::black);
    else
        fillOnly(painter, p.bar, brush);
}

void paintGradientBar(QImage &image, const BarPlan &p)
{
    const Gradient &back = p.backgroundGradient;
    outside::pGradientFill(image, back.mode, DrawingColor(back.colour1), DrawingColor(back.colour2), 0, 0,
                           image.width(), image.height());
    // An empty bar still leaves the background gradient in place; only the bar picture is skipped.
    if (p.barSize.x <= 0 || p.barSize.y <= 0)
        return;
    QImage bar(p.barSize.x, p.barSize.y, QImage::Format_RGB32);
    const Gradient &g = p.barGradient;
    outside::pGradientFill(bar, g.mode, DrawingColor(g.colour1), DrawingColor(g.colour2), 0, 0, bar.width(),
                           bar.height());
    QPainter painter(&image);
    painter.drawImage(QPoint(p.barAt.x, p.barAt.y), bar);
}

} // namespace

void PaintBar(QImage &image, const BarPlan &p)
{
    if (image.isNull())
        return;
    const int W = image.width();
    const int H = image.height();
    {
        // The scope ends this painter before the gradient path opens another, since a QImage takes
        // one active painter at a time.
        QPainter painter(&image);
        rectangle(painter, {0, 0, W, H}, DrawingColor(p.background), Qt::black);
        if (p.drawsBar && p.fillStyle < kFirstGradientStyle)
            paintSolidBar(painter, p);
    }
    if (p.drawsBar && p.fillStyle >= kFirstGradientStyle)
        paintGradientBar(image, p);
    // Comes last because the background gradient covers the whole image, including the black frame
    // drawn above.
    drawing::DrawRim(image, W, H, drawing::Rim::Sunken);
}

void PaintSlider(QImage &image, const SliderPlan &p)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    const QColor outline = DrawingColor(p.outline);
    rectangle(painter, {0, 0, image.width(), image.height()}, DrawingColor(p.background), outline);
    // Without a groove the slider is just its framed background: the rim and the thumb are left
    // out too, even if the plan has them.
    if (!p.groove)
        return;
    rectangle(painter, *p.groove, DrawingColor(p.grooveColour), outline);
    for (const Line &line : p.grooveRim)
        drawing::CanvasLine(painter, {line.from.x, line.from.y}, {line.to.x, line.to.y}, DrawingColor(line.colour));
    if (p.thumb)
        polygon(painter, p.thumb->data(), p.thumb->size(), DrawingColor(p.thumbColour),
                DrawingColor(drawing::SystemColor::ScrollBar));
}

void PaintSegments(QImage &image, const SegmentPlan &p)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    const QColor background = DrawingColor(p.background);
    rectangle(painter, {0, 0, image.width(), image.height()}, background, background);
    for (const Polygon &shape : p.polygons)
        polygon(painter, shape.points.data(), shape.points.size(), DrawingColor(shape.brush), background);
    const QColor lit = DrawingColor(p.lit);
    for (const Rect &mark : p.marks)
        rectangle(painter, mark, lit, background);
}

} // namespace gauges
