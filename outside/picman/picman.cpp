/*
 * Changes Qt images in place: fills a rectangle with a gradient, snaps blended text pixels to one
 * of two colours, and inverts colours. The three calls share no state. The fill leaves the
 * blending to QPainter, while the text clean-up works on raw 32-bit pixels and so may convert the
 * image for the time of its work.
 */
#include "outside/picman/picman.h"

#include <QPainter>
#include <QLinearGradient>

#include <algorithm>

namespace outside {
namespace {

// Squared distance in RGB, alpha left out. The root is not needed because results are only
// compared, and the largest, 3 * 255 * 255 = 195075, fits an int.
int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

QLinearGradient gradientFor(int mode, const QRect &r, QColor colour1, QColor colour2)
{
    const QPointF topLeft = r.topLeft();
    // QRect::right() is the last column inside, so the far edge is one more: for columns 0..99 the
    // gradient ends at 100.
    const QPointF topRight(r.right() + 1, r.top());
    const QPointF bottomLeft(r.left(), r.bottom() + 1);
    const QPointF bottomRight(r.right() + 1, r.bottom() + 1);
    QLinearGradient g;
    // Modes 5 and 6 shade a horizontal and a vertical pipe across its axis, so they run the
    // other way round from modes 1 and 2.
    switch (mode) {
    case 1: case 3: case 5: g = QLinearGradient(topLeft, bottomLeft); break;
    case 2: case 4: case 6: g = QLinearGradient(topLeft, topRight); break;
    case 7: g = QLinearGradient(topLeft, bottomRight); break;
    case 8: g = QLinearGradient(topRight, bottomLeft); break;
    default: break;
    }
    g.setColorAt(0, colour1);
    // Mirrored around the middle: a pipe is lit along its centre line and looks round.
    if (mode >= 3 && mode <= 6) {
        g.setColorAt(0.5, colour2);
        g.setColorAt(1, colour1);
    } else {
        g.setColorAt(1, colour2);
    }
    return g;
}

} // namespace

void pGradientFill(QImage &image, int mode, QColor colour1, QColor colour2, int left, int top, int right,
                   int bottom)
{
    // Right and bottom are exclusive, QRect's corners inclusive: left 10 and right 20 fill columns
    // 10..19. The gradient later spans this clipped area, not the rectangle asked for.
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(image.rect());
    if (area.isEmpty())
        return;
    QPainter painter(&image);
    if (mode < 1 || mode > 8)
        painter.fillRect(area, colour1);
    else
        painter.fillRect(area, gradientFor(mode, area, colour1, colour2));
}

void pThinColor(QImage &image, const QImage &beforeText, QColor fontColour)
{
    if (image.isNull() || beforeText.size() != image.size())
        return;
    // Opaque pixels read the same in all three formats.
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32);
    // Must follow the conversion above, so that both pictures have the same format and their
    // pixels compare as plain 32-bit values.
    const QImage before = beforeText.convertToFormat(image.format());
    const QRgb font = fontColour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *under = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (pixel == under[x] || (pixel & RGB_MASK) == (font & RGB_MASK))
                continue;
            // On a tie the old pixel wins. With black text on white, a grey of 100 is 30000 from
            // the font and 72075 from the background, so it turns black.
            const QRgb nearer = distance(pixel, font) < distance(pixel, under[x]) ? font : under[x];
            line[x] = (pixel & 0xFF000000u) | (nearer & RGB_MASK);
        }
    }
    // Gives the caller back the format the image came in with.
    if (image.format() != format)
        image.convertTo(format);
}

void pReverseColor(QImage &image)
{
    image.invertPixels(QImage::InvertRgb);
}

} // namespace outside
