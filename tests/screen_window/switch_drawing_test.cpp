// The pixels the lamp, key and switch drawings leave on plain images: the built-in button
// pictures and their rims, library halves, the drop button and arrow, lamp shapes, failures.
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/switch_drawing.h"

#include <gtest/gtest.h>

namespace {

using drawing::SystemColor;

// Resolves a system colour to the QRgb form that QImage::pixel returns, so an expectation can name
// the colour instead of a literal value.
QRgb rgb(SystemColor c) { return drawing::DrawingColor(c).rgb(); }
// QColor::rgb() sets alpha to 255, and the comparisons include alpha, so a pixel left partly
// transparent fails even when its red, green and blue match.
const QRgb white = QColor(255, 255, 255).rgb();
const QRgb red = QColor(255, 0, 0).rgb();
const QRgb green = QColor(0, 255, 0).rgb();
const QRgb blue = QColor(0, 0, 255).rgb();

QImage filled(int W, int H, QColor colour)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and a format starts with undefined pixels. The fill gives the
    // untouched areas a known colour that the tests can look for afterwards.
    image.fill(colour);
    return image;
}

// One sample point; the name appears in the failure message together with the caller's label for
// the whole drawing.
struct PixelCase {
    const char *name;
    QPoint at;
    QRgb colour;
};

void expectPixels(const QImage &image, std::initializer_list<PixelCase> cases, const char *what)
{
    // EXPECT rather than ASSERT lets one run report every wrong point of a drawing. The points
    // must lie inside the image, because QImage::pixel has no valid result outside it.
    for (const PixelCase &c : cases)
        EXPECT_EQ(image.pixel(c.at), c.colour) << what << ": " << c.name;
}

TEST(ButtonPictures, Picture1IsRaisedWhenOffAndSunkenWhenOn)
{
    // The arguments run width, height, off colour, on colour, picture number, off flag, library
    // image. Rings count inwards from the edge: ring n starts at (n, n) and ends at (W - 1 - n, H
    // - 1 - n), so ring 1 of a 40 x 20 button ends at (38, 18).
    const QImage off = orvex::PopPic(40, 20, Qt::red, Qt::green, 1, true, {});
    expectPixels(off, {{"ring 0 top left", {0, 0}, rgb(SystemColor::ScrollBar)},
                       {"ring 0 top edge", {20, 0}, rgb(SystemColor::ScrollBar)},
                       {"ring 1 top left", {1, 1}, white},
                       {"ring 0 bottom right", {39, 19}, rgb(SystemColor::DarkShadow3D)},
                       {"ring 1 bottom right", {38, 18}, rgb(SystemColor::ButtonShadow)},
                       {"face: the off colour", {20, 10}, red}},
                 "off");
    // The sunken rim is not the raised one turned over. Its top left has ButtonShadow outside and
    // DarkShadow3D inside, while the raised bottom right has DarkShadow3D outside and ButtonShadow
    // inside.
    const QImage on = orvex::PopPic(40, 20, Qt::red, Qt::green, 1, false, {});
    expectPixels(on, {{"ring 0 top left", {0, 0}, rgb(SystemColor::ButtonShadow)},
                      {"ring 1 top left", {1, 1}, rgb(SystemColor::DarkShadow3D)},
                      {"ring 0 bottom right", {39, 19}, rgb(SystemColor::ScrollBar)},
                      {"ring 1 bottom right", {38, 18}, white},
                      {"face: the on colour", {20, 10}, green}},
                 "on");
}

TEST(ButtonPictures, Picture2KeepsItsOuterRimRaisedAndShowsTheStateInside)
{
    // The height of 24 leaves room for the inner rim at rings 6 and 7; ring 6 ends at (39 - 6, 23
    // - 6) = (33, 17). The point (3, 3) lies between the two rims and must already show the face
    // colour.
    const QImage on = orvex::PopPic(40, 24, Qt::red, Qt::green, 2, false, {});
    expectPixels(on, {{"ring 0 raised", {0, 0}, rgb(SystemColor::ScrollBar)},
                      {"ring 1 raised", {1, 1}, white},
                      {"ring 6 sunken", {6, 6}, rgb(SystemColor::ButtonShadow)},
                      {"ring 7 sunken", {7, 7}, rgb(SystemColor::DarkShadow3D)},
                      {"ring 6 bottom right", {33, 17}, rgb(SystemColor::ScrollBar)},
                      {"between the rims", {3, 3}, green}},
                 "on");
    const QImage off = orvex::PopPic(40, 24, Qt::red, Qt::green, 2, true, {});
    expectPixels(off, {{"ring 6 raised", {6, 6}, rgb(SystemColor::ScrollBar)},
                       {"ring 7 raised", {7, 7}, white},
                       {"inside", {20, 12}, red}},
                 "off");
}

TEST(ButtonPictures, LibraryPicturesShowTheHalfOfTheState)
{
    // The two halves get different colours: columns 0 to 4 stay blue for off, columns 5 to 9
    // become green for on. Both face colours passed below are red, so a plain face cannot be
    // mistaken for a library half.
    QImage library = filled(10, 5, Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 5; x < 10; ++x)
            library.setPixel(x, y, green);
    const QImage off = orvex::PopPic(30, 12, Qt::red, Qt::red, 5, true, library);
    EXPECT_EQ(off.size(), QSize(30, 12));
    // The last pixel is the telling one for the off state: had the whole library picture been
    // stretched, its green half would end here. For the on state the first pixel plays the same
    // part.
    EXPECT_EQ(off.pixel(29, 11), blue) << "the left half stretched over the button";
    const QImage on = orvex::PopPic(30, 12, Qt::red, Qt::red, 5, false, library);
    EXPECT_EQ(on.pixel(0, 0), green);
    const QImage missing = orvex::PopPic(30, 12, Qt::red, Qt::red, 5, false, {});
    EXPECT_EQ(missing.pixel(15, 6), white) << "a library picture that did not load leaves the cleared button";
    // A size of 0 x 0 is raised to 1 x 1, so the caller still gets an image with a pixel in it.
    EXPECT_EQ(orvex::PopPic(0, 0, Qt::red, Qt::red, 1, true, {}).size(), QSize(1, 1));
}

TEST(DropButton, ArrowAndRimOfA30PixelBox)
{
    constexpr int W = 60;
    constexpr int H = 30;
    QImage image = filled(W, H, Qt::red);
    orvex::DrawDropButton(image, W, H, Qt::black);
    // Horizontal points are measured from the right edge, where the button sits: its rim runs from
    // x = 40 to 57 and from y = 2 to 27. The arrow is symmetric about x = 49, with its start row
    // reaching 4 pixels to either side, 45 and 53. Red at x = 39 and 59 shows that the box outside
    // the button keeps its background.
    expectPixels(image, {{"arrow tip at y = 19", {W - 11, 19}, rgb(SystemColor::DarkShadow3D)},
                         {"arrow start left", {W - 15, 14}, rgb(SystemColor::DarkShadow3D)},
                         {"arrow start right", {W - 7, 14}, rgb(SystemColor::DarkShadow3D)},
                         {"below the tip: the button face", {W - 11, 22}, rgb(SystemColor::ButtonFace)},
                         {"rim top left", {W - 20, 2}, rgb(SystemColor::ScrollBar)},
                         {"inner rim top left", {W - 19, 3}, white},
                         {"rim bottom right", {W - 3, H - 3}, rgb(SystemColor::DarkShadow3D)},
                         {"inner rim bottom", {W - 15, H - 4}, rgb(SystemColor::ButtonShadow)},
                         {"rim right", {W - 3, 10}, rgb(SystemColor::DarkShadow3D)},
                         {"left of the button", {W - 21, 10}, red},
                         {"right of the button", {W - 1, 10}, red}},
                 "drop button");
    // Row 20 is left unchecked on purpose of tolerance: the tip may end on either row, but row 21
    // must be face again.
    EXPECT_EQ(image.pixel(W - 11, 21), rgb(SystemColor::ButtonFace)) << "the tip ends at y = 19 or 20";
}

TEST(LampDrawing, ShapesCoverTheirRectanglesAndLeaveTheRestAlone)
{
    QImage image = filled(40, 20, Qt::white);
    orvex::LampDrawing lamp;
    lamp.shape = orvex::LampShape::Rectangle;
    // A cell holds its rectangle, its on flag, the pen and the brush. The lamps cover columns 0 to
    // 17 and 22 to 39, leaving 18 to 21 as the gap.
    lamp.cells = {{QRect(0, 0, 18, 20), true, Qt::blue, Qt::green}, {QRect(22, 0, 18, 20), false, Qt::green, Qt::red}};
    orvex::DrawLamp(image, lamp, {});
    // The outline has to stay inside the rectangle. QPainter::drawRect with a one-pixel pen
    // reaches one pixel further right and down than the QRect, so the blue at x = 17 and the green
    // at (39, 19) pin the reduced size.
    expectPixels(image, {{"lamp 1 outline", {0, 0}, blue},
                         {"lamp 1 inside", {9, 10}, green},
                         {"lamp 1 right edge", {17, 10}, blue},
                         {"the gap", {19, 10}, white},
                         {"lamp 2 outline", {39, 19}, green},
                         {"lamp 2 inside", {30, 10}, red}},
                 "rectangles");

    // A fresh image replaces the rectangles; otherwise their pixels would still stand in the
    // corners that the ellipse must leave white.
    image = filled(20, 20, Qt::white);
    lamp.shape = orvex::LampShape::Ellipse;
    lamp.cells = {{QRect(0, 0, 20, 20), true, Qt::blue, Qt::green}};
    orvex::DrawLamp(image, lamp, {});
    expectPixels(image, {{"corner outside the ellipse", {0, 0}, white},
                         {"corner bottom right", {19, 19}, white},
                         {"centre", {10, 10}, green},
                         {"outline at the left", {0, 10}, blue}},
                 "ellipse");

    image = filled(20, 20, Qt::white);
    // Such a rectangle does occur: LampPlan returns negative widths when the gaps of a row take
    // more room than the element has. The shape is still the ellipse set above.
    lamp.cells = {{QRect(0, 0, -50, 20), true, Qt::blue, Qt::green}};
    orvex::DrawLamp(image, lamp, {});
    EXPECT_EQ(image.pixel(0, 10), white) << "a lamp of negative width draws nothing";
}

TEST(ChoiceDrawing, FailedAndPictureStatesAndTheFrame)
{
    // The same image and drawing record run through all four steps, so each step changes a few
    // fields and draws over the result of the one before.
    QImage image = filled(50, 20, Qt::blue);
    orvex::ChoiceDrawing d;
    d.failed = true;
    d.background = Qt::red;
    orvex::DrawChoice(image, d, {}, {});
    EXPECT_EQ(image.pixel(25, 10), blue) << "a failed choice draws nothing";

    d.failed = false;
    d.framePen = Qt::black;
    d.raisedRim = false;
    orvex::DrawChoice(image, d, {}, {});
    expectPixels(image, {{"frame", {0, 0}, QColor(Qt::black).rgb()}, {"fill", {25, 10}, red}}, "fill");

    // The picture covers the frame as well, since (0, 0) was black before and is now green. The
    // pixels come from the image argument, which is 5 x 5 here and fills 50 x 20.
    d.picture = 4;
    orvex::DrawChoice(image, d, filled(5, 5, Qt::green), {});
    expectPixels(image, {{"stretched picture", {0, 0}, green}, {"far corner", {49, 19}, green}}, "picture");

    // The rim has to be drawn after the picture, or the stretched picture would hide it.
    d.raisedRim = true;
    orvex::DrawChoice(image, d, filled(5, 5, Qt::green), {});
    EXPECT_EQ(image.pixel(0, 0), rgb(SystemColor::ScrollBar)) << "raised rim over the picture";
}

TEST(PictureFiles, LoadedPictureStretchedOrThePlaceholderAtTheTopLeft)
{
    // The arguments are the target size, the loaded picture and the placeholder. When both are
    // given the loaded picture wins.
    const QImage stretched = orvex::PictureOrPlaceholder(QSize(30, 10), filled(3, 3, Qt::red), filled(4, 4, Qt::blue));
    EXPECT_EQ(stretched.pixel(29, 9), red);
    const QImage placeholder = orvex::PictureOrPlaceholder(QSize(30, 10), {}, filled(4, 4, Qt::blue));
    // The 4 x 4 placeholder ends at (3, 3), so the two neighbouring points mark its corner
    // exactly.
    EXPECT_EQ(placeholder.pixel(3, 3), blue);
    EXPECT_EQ(placeholder.pixel(4, 4), white) << "the placeholder is not stretched";
    const QImage none = orvex::PictureOrPlaceholder(QSize(30, 10), {}, {});
    EXPECT_EQ(none.pixel(0, 0), white);
}

TEST(FunKeyDrawing, RaisedRimOutlineAndFailure)
{
    QImage image = filled(60, 24, Qt::blue);
    orvex::FunKeyDrawing d;
    d.base.background = Qt::red;
    // The frame pen equals the background, so the corner pixel is red whether the fill or the
    // frame painted it. The raised rim is switched on to show that a failed key leaves it out.
    d.base.framePen = Qt::red;
    d.base.failed = true;
    d.raisedRim = true;
    orvex::DrawFunKey(image, d, {}, {});
    EXPECT_EQ(image.pixel(0, 0), red) << "a failed key shows its background only";

    d.base.failed = false;
    d.gradient = true;
    orvex::DrawFunKey(image, d, {}, {});
    expectPixels(image, {{"raised ring 0", {0, 0}, rgb(SystemColor::ScrollBar)},
                         {"raised ring 1", {1, 1}, white},
                         {"ring 0 bottom right", {59, 23}, rgb(SystemColor::DarkShadow3D)}},
                 "rim");
    // Columns 3 and 56 lie inside the two rim rings. Green is the channel to compare, because it
    // rises from 0 in red to 255 in white, while the red channel is 255 at both ends.
    const QColor left = image.pixelColor(3, 12);
    const QColor right = image.pixelColor(56, 12);
    EXPECT_GT(right.green(), left.green()) << "the face runs from the background to white, left to right";

    // Gradient and rim are switched off, so the centre pixel depends on the picture alone,
    // stretched from 2 x 2 to the full key.
    d.gradient = false;
    d.raisedRim = false;
    d.picture = 3;
    orvex::DrawFunKey(image, d, filled(2, 2, Qt::green), {});
    EXPECT_EQ(image.pixel(30, 12), green) << "the picture over the whole key";
}

} // namespace
