/*
 * Paints a StepPlan onto an image by visiting its steps in order with StepPainter, which has one
 * overload for each kind of step. Later steps cover earlier ones, so the plan's order decides what
 * stays visible. The steps share one QPainter, and each overload sets the pen, brush or font it
 * depends on instead of relying on the step before. Colours pass through DrawingColor, and labels
 * pick their font by index from the list given to PaintPlan.
 */
#include "screen_runtime/gauges/step_painting.h"

#include "outside/picman/picman.h"
#include "platform/code_page.h"
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/drawing_color.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <array>

namespace gauges {

namespace {

using drawing::DrawingColor;

QPoint qt(Point p) { return {p.x, p.y}; }

// Styles 0 to 5 index the table, where 5 draws nothing; a style outside it falls back to a solid
// line.
Qt::PenStyle PenStyleOf(int style)
{
    static constexpr std::array<Qt::PenStyle, 6> styles{Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    return style >= 0 && style < static_cast<int>(styles.size()) ? styles[static_cast<size_t>(style)] : Qt::SolidLine;
}

// Visitor for std::visit: a new kind of step needs its own overload here, or PaintPlan no longer
// compiles. It only borrows the painter and the fonts, so both must outlive it.
struct StepPainter {
    QPainter &painter;
    std::span<const QFont> fonts;

    void operator()(const Stroke &s) const
    {
        if (s.style != 0) {
            // Broken pen styles end flat, so their dashes keep their length.
            painter.setPen(QPen(DrawingColor(s.colour), std::max(s.width, 1), PenStyleOf(s.style), Qt::FlatCap));
            painter.drawLine(qt(s.from), qt(s.to));
            return;
        }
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
        const Rect &r = b.rect;
        // The fill goes first so that the outline stays on top of it. Brush and pen are
        // independent, and a box with neither draws nothing.
        if (b.brush)
            drawing::FillRectangle(painter, r.left, r.top, r.right, r.bottom, DrawingColor(*b.brush));
        if (!b.pen)
            return;
        if (b.penWidth <= 1) {
            drawing::FrameRectangle(painter, r.left, r.top, r.right, r.bottom, DrawingColor(*b.pen));
            return;
        }
        // A wide pen is centred on the one-pixel outline.
        painter.setPen(QPen(DrawingColor(*b.pen), b.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The half pixel puts the path on pixel centres: a box from 0 to 10 gives a path from 0.5
        // to 9.5. A pen of width 3 then covers -1 to 2 at the left edge, so it reaches one pixel
        // outside the box.
        painter.drawRect(QRectF(r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1));
    }

    void operator()(const GradientBox &g) const
    {
        const int w = g.rect.right - g.rect.left;
        const int h = g.rect.bottom - g.rect.top;
        // An empty or reversed rectangle would make a null image.
        if (w <= 0 || h <= 0)
            return;
        QImage picture(w, h, QImage::Format_RGB32);
        // The gradient is computed from (0, 0) in an image of its own; only drawImage brings in
        // the rectangle's position.
        outside::pGradientFill(picture, g.mode, DrawingColor(g.colour1), DrawingColor(g.colour2), 0, 0, w, h);
        painter.drawImage(QPoint(g.rect.left, g.rect.top), picture);
    }

    void operator()(const Label &l) const
    {
        const QFont font = l.font >= 0 && static_cast<size_t>(l.font) < fonts.size() ? fonts[static_cast<size_t>(l.font)]
                                                                                       : QFont();
        painter.setFont(font);
        painter.setPen(DrawingColor(l.colour));
        const QFontMetrics metrics(font);
        // The label's point is the top of its text, while drawText expects the baseline: y = 20
        // with an ascent of 12 draws at 32.
        painter.drawText(QPoint(l.at.x, l.at.y + metrics.ascent()), platform::fromCodePage(l.text));
    }

    void operator()(const Triangle &t) const
    {
        const QColor colour = DrawingColor(t.colour);
        // The outline has the fill's colour, so a wider pen makes the whole triangle larger.
        painter.setPen(QPen(colour, std::max(t.penWidth, 1)));
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon({qt(t.points[0]), qt(t.points[1]), qt(t.points[2])}));
        painter.setBrush(Qt::NoBrush);
    }

    void operator()(const Disc &d) const
    {
        const int w = d.rect.right - d.rect.left;
        const int h = d.rect.bottom - d.rect.top;
        if (w <= 0 || h <= 0)
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(DrawingColor(d.colour));
        // Without a pen the ellipse fills the full w by h, so nothing is taken off here as it is
        // for the outlined Ellipse.
        painter.drawEllipse(QRect(d.rect.left, d.rect.top, w, h));
        painter.setBrush(Qt::NoBrush);
    }

    void operator()(const Ellipse &e) const
    {
        const int w = e.rect.right - e.rect.left;
        const int h = e.rect.bottom - e.rect.top;
        if (w <= 0 || h <= 0)
            return;
        painter.setPen(QPen(DrawingColor(e.pen), 1));
        // The brush is optional but the outline is not: without a brush, what lies beneath stays
        // visible inside it.
        painter.setBrush(e.brush ? QBrush(DrawingColor(*e.brush), BrushStyleOf(e.brushStyle)) : QBrush(Qt::NoBrush));
        // The platform's ellipse covers l..r-1 like its rectangles.
        painter.drawEllipse(QRect(e.rect.left, e.rect.top, w - 1, h - 1));
        painter.setBrush(Qt::NoBrush);
    }
};

} // namespace

Qt::BrushStyle BrushStyleOf(int style)
{
    static constexpr std::array<Qt::BrushStyle, 8> styles{Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,
                                                          Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
    // The remainder keeps the index within the table: 9 gives entry 1, and -1 wraps through size_t
    // to entry 7.
    return styles[static_cast<size_t>(style) % styles.size()];
}

// Passes the font on as a list of one, so only labels with index 0 get it; another index gets the
// default QFont.
void PaintPlan(QImage &image, const StepPlan &plan, const QFont &font)
{
    PaintPlan(image, plan, std::span<const QFont>(&font, 1));
}

void PaintPlan(QImage &image, const StepPlan &plan, std::span<const QFont> fonts)
{
    // A QPainter cannot begin on a null image, so this check comes before it is made.
    if (image.isNull() || !plan.draws)
        return;
    QPainter painter(&image);
    const StepPainter paint{painter, fonts};
    for (const PaintStep &step : plan.steps)
        std::visit(paint, step);
}

} // namespace gauges
