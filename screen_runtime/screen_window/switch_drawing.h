// Drawing the lamp, key and switch plans on an element's bitmap, and the bit button's built-in
// pictures. Plain images and painters: the renderers hand in the pictures they loaded.
#pragma once

#include "screen_runtime/screen_window/switch_plans.h"

#include <QFont>
#include <QImage>

namespace orvex {

// Ellipses and rectangles of a lamp, or the text lamp's box and text in its font.
void DrawLamp(QImage &image, const LampDrawing &d, const QFont &textFont);

// A picture stretched over the whole image.
void StretchPicture(QImage &image, const QImage &picture);
// The placeholder of a picture file that cannot be loaded, at the top left as it is.
void PlacePlaceholder(QImage &image, const QImage &placeholder);
// A picture file as an element of that size shows it: the loaded picture stretched, or, when it
// could not be loaded (null), the placeholder at the top left of a white image.
QImage PictureOrPlaceholder(QSize size, const QImage &loaded, const QImage &placeholder);

// Fills the image with the brush and draws the rims of built-in picture 1 or 2 in its state.
void DrawType12Image(QImage &image, const QColor &brush, int width, int height, int picture, bool off);
// The button picture of the state: built-in pictures 1 and 2 drawn, 3..20 the library picture's
// half stretched (white when the library picture is missing).
QImage PopPic(int width, int height, const QColor &offColour, const QColor &onColour, int picture, bool off,
              const QImage &library);

// The key after its background: the gradient face, the picture (null: none), the text,
// pThinColor, the outline and the raised rim.
void DrawFunKey(QImage &image, const FunKeyDrawing &d, const QImage &picture, const QFont &font);

// The bit button on its picture: the button picture of PopPic, or the picture file (or the
// placeholder) already stretched by the renderer.
void DrawBitButton(QImage &image, const BitButtonDrawing &d, const QImage &picture, const QFont &font);

// The drop-down box or the multi-state element; picture is the state's picture file, already
// loaded (null when the state has none).
void DrawChoice(QImage &image, const ChoiceDrawing &d, const QImage &picture, const QFont &font);
// The drop button at the right of a drop-down box.
void DrawDropButton(QImage &image, int width, int height, const QColor &framePen);

} // namespace orvex
