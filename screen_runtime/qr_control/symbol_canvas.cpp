/*
 * Turns rectangles and text into pixels, SVG markup or both at once. The bitmap side paints
 * straight into an image the caller owns, while the vector side appends elements to body_ in
 * drawing order, so later ones cover earlier ones. document() only wraps what has been collected
 * and can be called repeatedly. Both text methods first fill the box through their own fillRect().
 */
#include "screen_runtime/qr_control/symbol_canvas.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace orvex {

namespace {

QByteArray colourText(const QColor &c) { return c.name(QColor::HexRgb).toLatin1(); }

QByteArray number(double value) { return QByteArray::number(value, 'g', 10); }

// Font names and comments are free text; an unescaped & or < would break the XML.
QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

} // namespace

BitmapCanvas::BitmapCanvas(QImage &image) : painter_(&image) {}

void BitmapCanvas::fillRect(const QRect &rect, const QColor &colour)
{
    // Source mode replaces the pixels, alpha included, instead of blending with what was there.
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.fillRect(rect, colour);
}

void BitmapCanvas::drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back)
{
    fillRect(box, back);
    // Back to blending, so that the smoothed edges of the letters mix with the box just filled.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setFont(font);
    painter_.setPen(kCommentColour);
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void VectorCanvas::fillRect(const QRect &rect, const QColor &colour)
{
    body_ += "<rect x=\"" + number(rect.x()) + "\" y=\"" + number(rect.y()) + "\" width=\"" + number(rect.width())
        + "\" height=\"" + number(rect.height()) + "\" fill=\"" + colourText(colour) + "\"/>\n";
}

void VectorCanvas::drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back)
{
    fillRect(box, back);
    const QFontMetrics metrics(font);
    // SVG places text by its baseline, hence the ascent added to the top of the box.
    body_ += "<text x=\"" + number(box.x()) + "\" y=\"" + number(box.y() + metrics.ascent()) + "\" font-family=\""
        + escaped(font.family()) + "\" font-size=\"" + number(QFontInfo(font).pixelSize()) + "px\" fill=\"" + colourText(kCommentColour) + "\" xml:space=\"preserve\">" + escaped(text) + "</text>\n";
}

QByteArray VectorCanvas::document(QSize size, double physicalDpi) const
{
    const QByteArray w = number(size.width());
    const QByteArray h = number(size.height());
    QByteArray width = w;
    QByteArray height = h;
    // At 96 dpi, 96 pixels become 25.4mm. The viewBox stays in pixels, so the recorded coordinates
    // hold at either size.
    if (physicalDpi > 0) {
        width = number(size.width() * 25.4 / physicalDpi) + "mm";
        height = number(size.height() * 25.4 / physicalDpi) + "mm";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width
        + "\" height=\"" + height + "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n" + body_
        + "</svg>\n";
}

void CanvasPair::fillRect(const QRect &rect, const QColor &colour)
{
    first_.fillRect(rect, colour);
    second_.fillRect(rect, colour);
}

void CanvasPair::drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back)
{
    first_.drawText(box, text, font, back);
    second_.drawText(box, text, font, back);
}

} // namespace orvex
