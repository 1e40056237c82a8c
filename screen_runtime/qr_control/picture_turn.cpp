#include "screen_runtime/qr_control/picture_turn.h"

#include <QTransform>

namespace orvex {

namespace {

QImage turned(const QImage &image, int angle)
{
    if (image.isNull() || (angle != 90 && angle != 180 && angle != 270))
        return image;
    return image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
}

QImage mirrored(const QImage &image, bool reverse)
{
    return reverse && !image.isNull() ? image.mirrored(true, false) : image;
}

} // namespace

QImage turnPicture(const QImage &image, int angle, bool reverse)
{
    return mirrored(turned(image, angle), reverse);
}

// Mirror first, then turn back: undoing the turn before the mirror would rotate whatever else
// the picture holds by half a turn whenever a quarter turn and the mirror come together.
QImage unturnPicture(const QImage &image, int angle, bool reverse)
{
    const int back = angle == 90 || angle == 270 || angle == 180 ? 360 - angle : 0;
    return turned(mirrored(image, reverse), back);
}

} // namespace orvex
