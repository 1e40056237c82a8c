// Stand-in for the outside picture library: a gradient fill, the clean-up of freshly drawn text
// and the inversion of a pressed key's picture, on Qt images.
#pragma once

#include <QColor>
#include <QImage>

namespace outside {

// Fills the rectangle left..right - 1, top..bottom - 1 (clipped to the image) with a two-colour
// gradient. Modes 1 and 6 run top to bottom, 2 and 5 left to right; 3 and 4 are the same
// directions mirrored around the middle; 7 and 8 run diagonally. Any other mode fills with colour1.
void pGradientFill(QImage &image, int mode, QColor colour1, QColor colour2, int left, int top, int right,
                   int bottom);

// Text drawn with anti-aliasing leaves blended pixels; every pixel is moved to whichever of the two
// colours it is nearer, so that a transparent background key still matches.
void pThinColor(QImage &image, QColor fontColour, QColor backColour);

// Replaces every colour by its complement, keeping the alpha.
void pReverseColor(QImage &image);

} // namespace outside
