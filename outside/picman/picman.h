// Stand-in for the outside picture library: a gradient fill, the clean-up of freshly drawn text
// and the inversion of a pressed key's picture, on Qt images.
#pragma once

#include <QColor>
#include <QImage>

namespace outside {

// Fills the rectangle left..right - 1, top..bottom - 1 (clipped to the image) with a two-colour
// gradient. Modes 1 and 2 run top to bottom and left to right; 3 and 5 top to bottom and 4 and 6
// left to right from colour1 to colour2 in the middle and back (5 and 6 shade pipes across their
// axis); 7 and 8 run diagonally. Any other mode fills with colour1.
void pGradientFill(QImage &image, int mode, QColor colour1, QColor colour2, int left, int top, int right,
                   int bottom);

// Text drawn with anti-aliasing leaves blended pixels; each pixel the text changed (image against
// beforeText, the same picture before the text was drawn) is moved to the font colour or back to
// what it was, whichever is nearer, so that a transparent background key still matches. Pixels
// the text did not touch (gradients, pictures, rims) stay as they are.
void pThinColor(QImage &image, const QImage &beforeText, QColor fontColour);

// Replaces every colour by its complement, keeping the alpha.
void pReverseColor(QImage &image);

} // namespace outside
