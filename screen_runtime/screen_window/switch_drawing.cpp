/*
 * Paints lamps, buttons, function keys and choice elements into images, following drawing
 * descriptions that already hold the colours, texts and flags. Each element is built from back to
 * front, so the order of the steps decides what covers what. Steps that take the QImage itself,
 * such as rims and gradients, run while no QPainter is open on it, because an image can have only
 * one active painter; the inner blocks exist to end a painter in time. Nothing is remembered
 * between calls.
 */
#include "screen_runtime/screen_window/switch_drawing.h"

#include "outside/picman/picman.h"
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/drawing/element_rims.h"
#include "screen_runtime/screen_window/picture_sources.h"

#include <QFontMetrics>
#include <QPainter>

#include <utility>

namespace orvex {

namespace {

using drawing::SystemColor;

QColor sysColour(SystemColor c) { return drawing::DrawingColor(c); }
const QColor kWhite(255, 255, 255);

// The platform's Ellipse (l, t, r, b): outline and inside within columns l..r-1, rows t..b-1.
void ellipse(QPainter &painter, const QRect &r, const QColor &pen, const QColor &brush)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(pen, 0));
    painter.setBrush(brush);
    // Without antialiasing the one-pixel outline reaches one column and row beyond the rectangle,
    // hence the - 1: a width of 10 at column 0 is drawn as 9 and covers columns 0..9.
    painter.drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    painter.restore();
}

void rectangle(QPainter &painter, const QRect &r, const QColor &pen, const QColor &brush)
{
    // QRect::right() is one less than left + width: for left 2 and width 18 it gives 19, where 20
    // is wanted here.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    drawing::FillRectangle(painter, r.left(), r.top(), right, bottom, brush);
    drawing::FrameRectangle(painter, r.left(), r.top(), right, bottom, pen);
}

void canvasText(QPainter &painter, const CanvasText &t, const QFont &font)
{
    if (t.text.text.isEmpty())
        return;
    painter.setFont(font);
    // The background covers only the measured width and height of the text, and has to be filled
    // before the text is drawn.
    if (t.background) {
        const QFontMetrics metrics(font);
        painter.fillRect(QRect(t.origin, QSize(metrics.horizontalAdvance(t.text.text), metrics.height())),
                         *t.background);
    }
    painter.setPen(t.colour);
    // Cut at the border only: a text that starts left of or above the image loses that part.
    painter.drawText(QRect(t.origin.x(), t.origin.y(), painter.device()->width() + 4096,
                           painter.device()->height() + 4096),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, t.text.text);
}

void boxText(QPainter &painter, const BoxText &t, const QFont &font, int W, int H)
{
    if (t.text.text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(t.colour);
    // Unlike canvasText, the text is aligned within the W x H box and cut at its edges, as
    // TextDontClip is not set.
    painter.drawText(QRect(0, 0, W, H), t.alignment | Qt::TextSingleLine, t.text.text);
}

struct Ring {
    QColor topLeft;
    QColor bottomRight;
};

// Ring 0 and ring 1 of a raised (R) or sunken button.
std::pair<Ring, Ring> buttonRings(bool raised)
{
    // In both states the outer ring has the ScrollBar colour and the inner one white, at the top
    // left when raised and at the bottom right when sunken. The two dark colours take the opposite
    // side and also trade rings, so sunken is not a plain mirror of raised.
    if (raised)
        return {{sysColour(SystemColor::ScrollBar), sysColour(SystemColor::DarkShadow3D)},
                {kWhite, sysColour(SystemColor::ButtonShadow)}};
    return {{sysColour(SystemColor::ButtonShadow), sysColour(SystemColor::ScrollBar)},
            {sysColour(SystemColor::DarkShadow3D), kWhite}};
}

void buttonRim(QImage &image, int W, int H, int outerRing, bool raised)
{
    const auto [outer, inner] = buttonRings(raised);
    drawing::DrawRing(image, W, H, outerRing, outer.topLeft, outer.bottomRight);
    drawing::DrawRing(image, W, H, outerRing + 1, inner.topLeft, inner.bottomRight);
}

} // namespace

void DrawLamp(QImage &image, const LampDrawing &d, const QFont &textFont)
{
    QPainter painter(&image);
    // Cells are painted in list order, so a later one covers an earlier one where they overlap.
    // The Text shape uses rectangles too and gets its text on top of them all.
    for (const LampCell &cell : d.cells) {
        if (d.shape == LampShape::Ellipse)
            ellipse(painter, cell.rect, cell.pen, cell.brush);
        else
            rectangle(painter, cell.rect, cell.pen, cell.brush);
    }
    if (d.shape == LampShape::Text && d.text)
        canvasText(painter, *d.text, textFont);
}

void StretchPicture(QImage &image, const QImage &picture)
{
    if (picture.isNull())
        return;
    QPainter painter(&image);
    // Source mode replaces the pixels, alpha included, so see-through parts of the picture do not
    // let the old content show.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(image.rect(), picture);
}

void PlacePlaceholder(QImage &image, const QImage &placeholder)
{
    if (placeholder.isNull())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), placeholder);
}

QImage PictureOrPlaceholder(QSize size, const QImage &loaded, const QImage &placeholder)
{
    QImage shown(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // The placeholder is drawn at its own size from the top left, so white remains around a small
    // one. It also fills the whole image when both pictures are null.
    shown.fill(kWhite);
    if (loaded.isNull())
        PlacePlaceholder(shown, placeholder);
    else
        StretchPicture(shown, loaded);
    return shown;
}

void DrawType12Image(QImage &image, const QColor &brush, int W, int H, int picture, bool off)
{
    {
        QPainter painter(&image);
        drawing::FillRectangle(painter, 0, 0, W, H, brush);
    }
    // Picture 1 when on gets a sunken rim in rings 0 and 1. Picture 2 when on keeps those rings
    // raised and gets a sunken rim in rings 6 and 7.
    buttonRim(image, W, H, 0, off || picture == 2);
    // Picture 2 keeps its raised outer rim and shows the state with the inner one.
    if (picture == 2)
        buttonRim(image, W, H, 6, off);
}

QImage PopPic(int W, int H, const QColor &offColour, const QColor &onColour, int picture, bool off,
              const QImage &library)
{
    QImage button(QSize(W, H).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    button.fill(kWhite);
    // Only pictures 1 and 2 are drawn by code. Any other number takes a half of the library
    // picture, the right one when on; if that half is null, the button stays white.
    if (picture == 1 || picture == 2) {
        DrawType12Image(button, off ? offColour : onColour, W, H, picture, off);
        return button;
    }
    StretchPicture(button, LibraryPictureHalf(library, !off));
    return button;
}

void DrawFunKey(QImage &image, const FunKeyDrawing &d, const QImage &picture, const QFont &font)
{
    const TextElementDrawing &b = d.base;
    const int W = image.width();
    const int H = image.height();
    {
        QPainter painter(&image);
        drawing::FillRectangle(painter, 0, 0, W, H, b.background);
    }
    if (d.gradient)
        outside::pGradientFill(image, 2, b.background, kWhite, 0, 0, W, H);
    // A failed element still shows its background and gradient, but no picture, text, frame or
    // rim.
    if (b.failed)
        return;
    if (d.picture)
        StretchPicture(image, picture);
    // pThinColor needs the image both without and with the text. copy() makes a separate set of
    // pixels, which the text drawn below does not reach; the copy is skipped when nothing is
    // thinned.
    const QImage beforeText = b.thin ? image.copy() : QImage();
    {
        QPainter painter(&image);
        if (b.text)
            canvasText(painter, CanvasText{*b.text, b.origin, b.fontColour, std::nullopt}, font);
    }
    if (b.thin)
        outside::pThinColor(image, beforeText, b.fontColour);
    // The frame comes after the thinning, so that the two images given to pThinColor differ by the
    // text alone.
    if (b.outline) {
        QPainter painter(&image);
        drawing::FrameRectangle(painter, 0, 0, W, H, b.framePen);
    }
    if (d.raisedRim)
        drawing::DrawRim(image, W, H, drawing::Rim::Raised);
}

void DrawBitButton(QImage &image, const BitButtonDrawing &d, const QImage &picture, const QFont &font)
{
    const int W = image.width();
    const int H = image.height();
    QPainter painter(&image);
    // An invisible button is painted white and gets neither picture nor text.
    if (d.mode == ButtonPicture::Invisible) {
        drawing::FillRectangle(painter, 0, 0, W + 1, H + 1, kWhite);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), picture);
    // The picture replaces the pixels, but text must blend with them. Left in Source mode, the
    // soft edges of the letters would overwrite the picture instead of mixing with it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (d.text)
        canvasText(painter, *d.text, font);
    if (d.boxText)
        boxText(painter, *d.boxText, font, W, H);
}

void DrawDropButton(QImage &image, int W, int H, const QColor &framePen)
{
    QPainter painter(&image);
    // The button is 18 wide, starts 20 columns from the right edge and leaves 2 rows free above
    // and below. For W = 100 and H = 24 it takes columns 80..97 and rows 2..21.
    rectangle(painter, QRect(W - 20, 2, 18, H - 4), framePen, sysColour(SystemColor::ButtonFace));
    const int ym = (H - 2) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(sysColour(SystemColor::DarkShadow3D), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two strokes meet at the lowest point and form a downward arrow: for W = 100 and H = 24, ym
    // is 11 and they run from (85, 11) and (93, 11) to (89, 16).
    painter.drawLine(QPoint(W - 15, ym), QPoint(W - 11, ym + 5));
    painter.drawLine(QPoint(W - 7, ym), QPoint(W - 11, ym + 5));
    painter.restore();
    const auto line = [&painter](int x1, int y1, int x2, int y2, const QColor &pen) {
        drawing::CanvasLine(painter, {x1, y1}, {x2, y2}, pen);
    };
    // The light lines for the top and left come first, the dark ones for the bottom and right
    // last, which makes the button look raised. For W = 100 the outer lines stand at columns 80
    // and 97, the inner ones at 81 and 96.
    line(W - 20, 2, W - 3, 2, sysColour(SystemColor::ScrollBar));
    line(W - 20, 2, W - 20, H - 3, sysColour(SystemColor::ScrollBar));
    line(W - 19, 3, W - 4, 3, kWhite);
    line(W - 19, 3, W - 19, H - 4, kWhite);
    line(W - 20, H - 3, W - 2, H - 3, sysColour(SystemColor::DarkShadow3D));
    line(W - 3, 2, W - 3, H - 3, sysColour(SystemColor::DarkShadow3D));
    line(W - 19, H - 4, W - 3, H - 4, sysColour(SystemColor::ButtonShadow));
    line(W - 4, 3, W - 4, H - 4, sysColour(SystemColor::ButtonShadow));
}

void DrawChoice(QImage &image, const ChoiceDrawing &d, const QImage &picture, const QFont &font)
{
    // A failed choice leaves the image as the caller passed it, without even a background.
    if (d.failed)
        return;
    const int W = image.width();
    const int H = image.height();
    if (d.picture) {
        StretchPicture(image, picture);
    } else {
        QPainter painter(&image);
        rectangle(painter, QRect(0, 0, W, H), d.framePen, d.background);
    }
    {
        QPainter painter(&image);
        if (d.text)
            canvasText(painter, *d.text, font);
    }
    if (d.sunkenRim)
        drawing::DrawRim(image, W, H, drawing::Rim::Sunken);
    // Drawn after the sunken rim, so the button covers the rim where they meet; a raised rim would
    // in turn go over both.
    if (d.dropButton)
        DrawDropButton(image, W, H, d.framePen);
    if (d.raisedRim)
        drawing::DrawRim(image, W, H, drawing::Rim::Raised);
    // The box text comes last and lies over the rims and the drop button, whereas d.text above can
    // be covered by them.
    if (d.boxText) {
        QPainter painter(&image);
        boxText(painter, *d.boxText, font, W, H);
    }
}

} // namespace orvex
