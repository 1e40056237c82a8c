/*
 * Shows a bitmap that others draw and passes mouse events on as signals that carry the image
 * itself, so that one receiver can serve many elements. Painting copies the bitmap, leaving out
 * the transparent colour if asked to.
 */
#include "screen_runtime/screen_window/element_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvex {

TTntImage::TTntImage(QWidget *parent) : QWidget(parent) {}

void TTntImage::SetPictureSize(QSize size)
{
    // At least 1 x 1, since an empty QImage cannot be painted on.
    picture_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::white);
}

void TTntImage::SetHint(const QString &hint)
{
    setToolTip(ShowHint ? hint : QString());
}

void TTntImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!Transparent) {
        painter.drawImage(0, 0, picture_);
        return;
    }
    // Works on a copy without premultiplied alpha, so the colours compare as they are and the
    // bitmap keeps its pixels.
    QImage shown = picture_.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = TransparentColor.rgb();
    for (int y = 0; y < shown.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                line[x] = 0;
        }
    }
    painter.drawImage(0, 0, shown);
}

void TTntImage::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(this, event);
}

void TTntImage::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(this, event);
}

void TTntImage::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(this, event);
}

} // namespace orvex
