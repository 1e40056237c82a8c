/*
 * Checks picture functions that change a QImage in place: thinning anti-aliased text to one
 * colour, filling with gradients and complementing colours. Each test starts from a plain picture
 * and reads pixels back. The thinning tests also hand over the picture as it was before the text
 * was drawn, since text pixels are found by comparing the two. Gradients are mostly checked
 * against limits rather than exact values, so the shading steps may vary a little.
 */
#include "outside/picman/picman.h"

#include <QFont>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A new QImage has uninitialised pixels, so the fill must come before anything reads or blends
// with them.
QImage filled(QColor colour, int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The values include alpha. They can be compared with QColor::rgb() because that is always opaque,
// as these pictures are.
QSet<QRgb> colours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return seen;
}

// Anti-aliased text, whose edges blend into whatever lies under it.
void drawBlueText(QImage &image)
{
    // The painter ends when it is destroyed at the return, so callers may read or change the image
    // directly afterwards.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::blue);
    QFont font;
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QPoint(2, 18), QStringLiteral("Ag8%"));
}

TEST(PicMan, ThinColorLeavesOnlyTheTwoColoursOfAntialiasedText)
{
    QImage image = filled(Qt::white, 80, 24);
    drawBlueText(image);
    outside::pThinColor(image, filled(Qt::white, 80, 24), Qt::blue);
    const QSet<QRgb> seen = colours(image);
    EXPECT_TRUE(seen.contains(QColor(Qt::white).rgb()));
    EXPECT_TRUE(seen.contains(QColor(Qt::blue).rgb()));
    // The two checks above ask that both colours occur, this loop that no third one does. Blended
    // edge pixels left behind would fail here.
    for (QRgb c : seen)
        EXPECT_TRUE(c == QColor(Qt::white).rgb() || c == QColor(Qt::blue).rgb()) << std::hex << c;
}

// A key face is a gradient with a caption: only the caption's pixels may change.
TEST(PicMan, ThinColorTouchesOnlyThePixelsOfTheTextJustDrawn)
{
    QImage image = filled(Qt::white, 80, 24);
    outside::pGradientFill(image, 2, Qt::red, Qt::white, 0, 0, 80, 24);
    // Taken after the gradient and before the text, so that any pixel differing from it was
    // changed by the text.
    const QImage before = image.copy();
    drawBlueText(image);
    const QImage drawn = image.copy();
    outside::pThinColor(image, before, Qt::blue);
    int text = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixels the text left alone must keep their gradient colour exactly. The others must
            // be pure blue or return to the background of that very pixel, which differs from
            // place to place in a gradient.
            if (drawn.pixel(x, y) == before.pixel(x, y)) {
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << "untouched by the text at " << x << "," << y;
                continue;
            }
            ++text;
            EXPECT_TRUE(image.pixel(x, y) == QColor(Qt::blue).rgb() || image.pixel(x, y) == before.pixel(x, y))
                << "text pixel at " << x << "," << y;
        }
    // Without this the test would pass even if no text had been drawn, for example for want of a
    // font.
    EXPECT_GT(text, 0);
    outside::pThinColor(image, filled(Qt::white, 10, 10), Qt::blue);
    EXPECT_EQ(image.pixel(0, 0), before.pixel(0, 0)) << "a picture of another size changes nothing";
}

// A pipe is lit along its centre line: the shading runs across its axis and back.
TEST(PicMan, PipeModesShadeAcrossTheirAxis)
{
    struct Case {
        const char *name;
        int mode;
        QPoint edge1, middle, edge2, alongAxis;   // alongAxis: a point further along the axis from middle
    };
    // The picture is 40 by 20, so row 10 is the centre line of the horizontal pipe and column 20
    // that of the vertical one; 19 and 39 are the last row and column.
    const Case cases[] = {
        {"mode 5, a horizontal pipe, shades top to bottom", 5, {20, 0}, {20, 10}, {20, 19}, {35, 10}},
        {"mode 6, a vertical pipe, shades left to right", 6, {0, 10}, {20, 10}, {39, 10}, {20, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = filled(Qt::white, 40, 20);
        outside::pGradientFill(image, c.mode, Qt::black, Qt::white, 0, 0, 40, 20);
        // Black to white gives greys, so the red channel alone measures the brightness.
        EXPECT_LT(image.pixelColor(c.edge1).red(), 40);
        EXPECT_LT(image.pixelColor(c.edge2).red(), 40);
        EXPECT_GT(image.pixelColor(c.middle).red(), 200);
        EXPECT_NEAR(image.pixelColor(c.alongAxis).red(), image.pixelColor(c.middle).red(), 2) << "flat along the axis";
    }
}

TEST(PicMan, ReverseColorComplementsAndIsItsOwnInverse)
{
    QImage image = filled(QColor(10, 200, 30));
    image.setPixelColor(3, 4, QColor(255, 0, 128));
    outside::pReverseColor(image);
    // Each channel becomes 255 minus itself: 10, 200, 30 turns into 245, 55, 225.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(245, 55, 225));
    EXPECT_EQ(image.pixelColor(3, 4), QColor(0, 255, 127));
    outside::pReverseColor(image);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 200, 30));
}

TEST(PicMan, GradientFillStaysInsideItsRectangleAndTheImage)
{
    struct Case { int mode; QRect rect; };
    // The first rectangle reaches beyond the picture on all sides and must be clipped to it. The
    // last fills columns and rows 2 to 5.
    const Case cases[] = {{1, {-5, -5, 100, 100}}, {2, {5, 5, 10, 8}}, {6, {0, 0, 40, 20}}, {42, {2, 2, 4, 4}}};
    for (const Case &c : cases) {
        QImage image = filled(Qt::white);
        // The end coordinates are exclusive, hence left plus width: QRect::right() is one less and
        // would drop the last column.
        outside::pGradientFill(image, c.mode, Qt::red, Qt::black, c.rect.left(), c.rect.top(),
                               c.rect.left() + c.rect.width(), c.rect.top() + c.rect.height());
        const QRect inside = c.rect.intersected(image.rect());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // A run from red to black contains no white, so a white pixel is one the fill did
                // not touch.
                const bool white = image.pixelColor(x, y) == QColor(Qt::white);
                EXPECT_EQ(white, !inside.contains(x, y)) << "mode " << c.mode << " at " << x << "," << y;
            }
    }
    QImage unknown = filled(Qt::white);
    // Mode 0 has no gradient: the whole rectangle takes the first colour.
    outside::pGradientFill(unknown, 0, Qt::green, Qt::black, 0, 0, 40, 20);
    EXPECT_EQ(colours(unknown), QSet<QRgb>{QColor(Qt::green).rgb()});
}

TEST(PicMan, GradientRunsFromTheFirstColourToTheSecond)
{
    QImage image = filled(Qt::white, 10, 100);
    outside::pGradientFill(image, 1, Qt::black, Qt::white, 0, 0, 10, 100);
    EXPECT_LT(image.pixelColor(5, 0).red(), 10);
    EXPECT_GT(image.pixelColor(5, 99).red(), 240);
}

} // namespace
