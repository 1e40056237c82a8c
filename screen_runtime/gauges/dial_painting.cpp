/*
 * Paints a finished plan onto an image. PaintDial walks the steps in order, and std::visit picks
 * the StepPainter overload for each kind, so later steps cover earlier ones and a new kind of step
 * needs an overload that accepts it before this compiles. The painter's pen, brush and font carry
 * over from one step to the next, so a step sets what it needs itself.
 */
#include "screen_runtime/gauges/dial_painting.h"

#include "outside/picman/picman.h"
#include "platform/code_page.h"
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/drawing_color.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace gauges {

namespace {

using drawing::DrawingColor;

QPoint qt(Point p) { return {p.x, p.y}; }

struct StepPainter {
    QPainter &painter;
    const QFont &font;

    void operator()(const Stroke &s) const
    {
        if (s.width <= 1) {
            drawing::CanvasLine(painter, qt(s.from), qt(s.to), DrawingColor(s.colour));
            return;
        }
        // The platform's wide pens end round.
        painter.setPen(QPen(DrawingColor(s.colour), s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(qt(s.from), qt(s.to));
    }

    void operator()(const Box &b) const
    {
        drawing::FillRectangle(painter, b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, DrawingColor(b.brush));
        if (b.pen)
            drawing::FrameRectangle(painter, b.rect.left, b.rect.top, b.rect.right, b.rect.bottom,
                                    DrawingColor(*b.pen));
    }

    void operator()(const GradientBox &g) const
    {
        const int w = g.rect.right - g.rect.left;
        const int h = g.rect.bottom - g.rect.top;
        // An empty size would make a null picture with nothing to fill.
        if (w <= 0 || h <= 0)
            return;
        QImage picture(w, h, QImage::Format_RGB32);
        outside::pGradientFill(picture, g.mode, DrawingColor(g.colour1), DrawingColor(g.colour2), 0, 0, w, h);
        painter.drawImage(QPoint(g.rect.left, g.rect.top), picture);
    }

    void operator()(const Label &l) const
    {
        painter.setFont(font);
        painter.setPen(DrawingColor(l.colour));
        const QFontMetrics metrics(font);
        // drawText takes the baseline, while the label's point is its top: y = 10 with an ascent
        // of 12 draws at 22.
        painter.drawText(QPoint(l.at.x, l.at.y + metrics.ascent()), platform::fromCodePage(l.text));
    }

    void operator()(const Triangle &t) const
    {
        const QColor colour = DrawingColor(t.colour);
        painter.setPen(QPen(colour, std::max(t.penWidth, 1)));
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon({qt(t.points[0]), qt(t.points[1]), qt(t.points[2])}));
        // The brush would otherwise stay set on the painter and could fill shapes of later steps.
        painter.setBrush(Qt::NoBrush);
    }

    void operator()(const Disc &d) const
    {
        const int w = d.rect.right - d.rect.left;
        const int h = d.rect.bottom - d.rect.top;
        // The last hub disc of PlanHand has radius 0 and so an empty rectangle; it ends here.
        if (w <= 0 || h <= 0)
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(DrawingColor(d.colour));
        painter.drawEllipse(QRect(d.rect.left, d.rect.top, w, h));
        painter.setBrush(Qt::NoBrush);
    }
};

} // namespace

void PaintDial(QImage &image, const DialPlan &plan, const QFont &font)
{
    // With draws false the image keeps its old picture, which is how an unchanged gauge skips its
    // repaint.
    if (image.isNull() || !plan.draws)
        return;
    QPainter painter(&image);
    const StepPainter paint{painter, font};
    for (const DialStep &step : plan.steps)
        std::visit(paint, step);
}

} // namespace gauges
