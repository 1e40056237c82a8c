// Turning the control's bitmap clockwise by quarter turns and mirroring it left to right.
#pragma once

#include <QImage>

namespace orvex {

// 90 maps the pixel (x, y) of an image of height H to (H - 1 - y, x), 270 to (y, W - 1 - x),
// 180 to (W - 1 - x, H - 1 - y); any other angle leaves it. Then reverse mirrors left to right.
QImage turnPicture(const QImage &image, int angle, bool reverse);

// The exact inverse of turnPicture with the same angle and reverse.
QImage unturnPicture(const QImage &image, int angle, bool reverse);

} // namespace orvex
