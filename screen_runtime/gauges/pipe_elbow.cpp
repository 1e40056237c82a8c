/*
 * Builds a pipe elbow from two gradient pieces, each spanning the image in one direction and half
 * of it in the other. A white triangle is cut into the horizontal piece, which is then drawn over
 * the vertical one with white left out, so the vertical shading shows through along the diagonal.
 * The quadrant that belongs to neither arm is finally painted white.
 */
#include "screen_runtime/gauges/pipe_elbow.h"

#include "outside/picman/picman.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/drawing/system_colors.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <array>

namespace gauges {

namespace {

constexpr uint32_t kAlmostWhite = 0xFFFFFE;   // RGB 254, 255, 255

// Moves a pure white shade one step away, because drawKeyed would otherwise drop those pipe pixels
// along with the mitre.
uint32_t offWhite(uint32_t colour) { return colour == drawing::kWhite ? kAlmostWhite : colour; }

struct ElbowLayout {
    std::array<QPoint, 3> triangle;   // painted white on the horizontal piece
    QPoint vertical;
    QPoint horizontal;
    QRect cleared;
};

ElbowLayout layoutOf(int shape, int W, int H, int cx, int cy)
{
    switch (shape) {
    case 0: return {{QPoint(W, 0), QPoint(W, cy), QPoint(cx, cy)}, {cx, 0}, {0, 0}, QRect(0, cy, cx, H - cy)};
    case 1: return {{QPoint(cx, 0), QPoint(W, 0), QPoint(W, cy)}, {cx, 0}, {0, cy}, QRect(0, 0, cx, cy)};
    case 2: return {{QPoint(0, 0), QPoint((W - 1) / 2, 0), QPoint(0, cy)}, {0, 0}, {0, cy}, QRect(cx, 0, W - cx, cy)};
    default:
        return {{QPoint(0, 0), QPoint((W - 1) / 2, cy), QPoint(0, cy)}, {0, 0}, {0, 0}, QRect(cx, cy, W - cx, H - cy)};
    }
}

// Draws piece over target leaving out its white pixels.
void drawKeyed(QPainter &painter, QPoint at, const QImage &piece)
{
    // The copy needs an alpha channel, as the pieces are RGB32 and could not hold a cleared pixel.
    QImage keyed = piece.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    painter.drawImage(at, keyed);
}

} // namespace

void ConduitTieInSculpt(QImage &image, int shape, uint32_t colour1, uint32_t colour2)
{
    const int W = image.width();
    const int H = image.height();
    if (W <= 0 || H <= 0)
        return;
    image.fill(Qt::white);
    if (shape < 0 || shape > 3)
        return;
    const QColor c1 = drawing::DrawingColor(offWhite(colour1));
    const QColor c2 = drawing::DrawingColor(offWhite(colour2));
    // Rounding up lets two halves cover an odd size: W = 5 gives cx = 3, and a piece placed at 3
    // is clipped at the right edge.
    const int cx = (W + 1) / 2;
    const int cy = (H + 1) / 2;
    QImage vertical(cx, H, QImage::Format_RGB32);
    outside::pGradientFill(vertical, 6, c1, c2, 0, 0, cx, H);
    QImage horizontal(W, cy, QImage::Format_RGB32);
    outside::pGradientFill(horizontal, 5, c1, c2, 0, 0, W, cy);
    const ElbowLayout layout = layoutOf(shape, W, H, cx, cy);
    {
        QPainter mitre(&horizontal);
        mitre.setPen(Qt::white);
        mitre.setBrush(Qt::white);
        mitre.drawPolygon(QPolygon({layout.triangle[0], layout.triangle[1], layout.triangle[2]}));
    }
    QPainter painter(&image);
    painter.drawImage(layout.vertical, vertical);
    drawKeyed(painter, layout.horizontal, horizontal);
    // Must follow both pieces, since each runs the full length and fills this quadrant as well.
    painter.fillRect(layout.cleared, Qt::white);
}

} // namespace gauges
