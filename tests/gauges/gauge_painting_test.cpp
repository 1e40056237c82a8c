// Pixels of painted bars, sliders and seven-segment cells: where the fill, the rims, the groove,
// the thumb and the lit segments land.
#include "screen_runtime/gauges/gauge_painting.h"

#include "screen_model/element_table.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "shell/registers/register_images.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gauges;
using drawing::DrawingColor;
using drawing::SystemColor;

constexpr uint32_t kBack = 0x00FFFF;   // yellow, 0x00BBGGRR
constexpr uint32_t kFore = 0xFF0000;   // blue

// Expected pixels go through DrawingColor as well, because QRgb keeps red in the high colour byte
// and the project colours keep it in the low one.
QRgb rgb(uint32_t projectColour) { return DrawingColor(projectColour).rgb(); }
QRgb rgb(SystemColor colour) { return DrawingColor(colour).rgb(); }

// White differs from both kBack and kFore, so a spot inside the rim that was not painted fails the
// comparison with either.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(PaintBar, ASolidUpBarFillsFromTheBottomInsideTheSunkenRim)
{
    QImage image = blank(30, 50);
    // 40 of 0..100 on a height of 50 is a bar of v = 20 pixels, so its first row is 50 - 20 + 1 =
    // 31. The style's high byte gives the direction and its low byte the fill.
    PaintBar(image, PlanBar(40, 0, 100, 0x0000, 30, 50, kBack, kFore));
    EXPECT_EQ(image.pixel(15, 45), rgb(kFore));
    EXPECT_EQ(image.pixel(15, 31), rgb(kFore));   // the bar's first row: H - v + 1
    EXPECT_EQ(image.pixel(15, 30), rgb(kBack));
    EXPECT_EQ(image.pixel(15, 5), rgb(kBack));
    // The rim is two pixels wide: dark on the top and left, light on the bottom and right, which
    // makes the bar look sunken.
    EXPECT_EQ(image.pixel(0, 0), rgb(SystemColor::ButtonShadow));
    EXPECT_EQ(image.pixel(1, 1), rgb(SystemColor::DarkShadow3D));
    EXPECT_EQ(image.pixel(29, 49), rgb(0xFFFFFF));
    EXPECT_EQ(image.pixel(28, 48), rgb(SystemColor::ScrollBar));
}

TEST(PaintBar, TheRightBarKeepsTheBlackPenAndTheClearStyleFillsNothing)
{
    QImage image = blank(200, 30);
    // The high byte 2 grows the bar to the right: 40 % of 200 is v = 80, so columns up to 79
    // belong to it.
    PaintBar(image, PlanBar(40, 0, 100, 0x0200, 200, 30, kBack, kFore));
    EXPECT_EQ(image.pixel(79, 15), qRgb(0, 0, 0));   // the outline's right side at v - 1
    EXPECT_EQ(image.pixel(78, 15), rgb(kFore));
    EXPECT_EQ(image.pixel(80, 15), rgb(kBack));

    QImage clear = blank(200, 30);
    PaintBar(clear, PlanBar(40, 0, 100, 0x0301, 200, 30, kBack, kFore));
    EXPECT_EQ(clear.pixel(190, 15), rgb(kBack));
}

TEST(PaintBar, AHatchLeavesTheBackgroundBetweenItsLines)
{
    QImage image = blank(30, 50);
    PaintBar(image, PlanBar(100, 0, 100, 0x0002, 30, 50, kBack, kFore));   // horizontal hatch, full
    int fore = 0;
    int back = 0;
    // Rows 2 to 47 leave out the two rim rows at either end, which would otherwise count as
    // background.
    for (int y = 2; y < 48; ++y)
        (image.pixel(15, y) == rgb(kFore) ? fore : back) += 1;
    EXPECT_GT(fore, 0);
    // Only the proportion is checked, so the test does not depend on the exact spacing of the
    // hatch lines.
    EXPECT_GT(back, fore);
}

TEST(PaintBar, AGradientBarIsShadedAcrossItsAxisLikeAPipe)
{
    QImage image = blank(30, 50);
    // Style 8 up: body by mode 6, the bar colour at both sides and white along the middle.
    PaintBar(image, PlanBar(100, 0, 100, 0x0008, 30, 50, kBack, kFore));
    // Columns 2 and 27 are the first and the last inside the rim. The bar is blue, so red tells
    // how far a pixel has moved towards white, while blue stays high throughout.
    for (const int x : {2, 27}) {
        const QColor side = image.pixelColor(x, 25);
        EXPECT_LT(side.red(), 60) << "side at " << x;
        EXPECT_GT(side.blue(), 200) << "side at " << x;
    }
    EXPECT_GT(image.pixelColor(15, 25).red(), 200) << "the lit middle";
    EXPECT_EQ(image.pixelColor(15, 2), image.pixelColor(15, 47)) << "no shading along the axis";
}

TEST(PaintBar, ANullImageIsLeftAlone)
{
    QImage image;
    // The zero sizes go through PlanBar too, so planning has to cope with them before painting
    // meets the null image.
    PaintBar(image, PlanBar(40, 0, 100, 0, 0, 0, kBack, kFore));
    EXPECT_TRUE(image.isNull());
}

class PaintSliderTest : public ::testing::Test {
protected:
    PaintSliderTest()
    {
        e.Style[0] = 20;
        e.Param1[0] = 100;
        e.ForeColor[0] = 0x808080;
        e.BackColor[0] = 0x000000;
        // The first six digits colour the thumb and the next six the groove.
        e.Text2[0].assign("0000FF00FF00");   // red thumb, green groove
    }
    QImage paint(int64_t value)
    {
        QImage image = blank(200, 40);
        // The range is read anew for each picture, so a test can change the fields in e before it
        // calls paint().
        PaintSlider(image, PlanSlider(e, 0, 200, 40, value, ReadSliderRange(e, 0, words)));
        return image;
    }
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    registers::WordImage words;
};

TEST_F(PaintSliderTest, GrooveWithItsRimAndTheThumbAtTheValue)
{
    // The groove is 185 - 15 = 170 pixels long, so the thumb's centre is 15 + 170 * 50 / 100 =
    // 100, with half its size of 20 on either side.
    const QImage image = paint(50);
    EXPECT_EQ(image.pixel(0, 0), rgb(0x000000));   // outline
    EXPECT_EQ(image.pixel(3, 3), rgb(0x808080));   // background
    // Groove (15, 16, 185, 24).
    EXPECT_EQ(image.pixel(15, 16), rgb(SystemColor::ButtonShadow));
    EXPECT_EQ(image.pixel(16, 17), rgb(SystemColor::DarkShadow3D));
    // The groove's right and bottom bounds are exclusive: row 23 and column 184 are the last ones
    // and carry the light rim.
    EXPECT_EQ(image.pixel(15, 23), rgb(0xFFFFFF));
    EXPECT_EQ(image.pixel(184, 20), rgb(0xFFFFFF));
    EXPECT_EQ(image.pixel(30, 22), rgb(SystemColor::ScrollBar));
    EXPECT_EQ(image.pixel(30, 20), rgb(0x00FF00));
    // Thumb from x 90 to 110, rows 10 to 35.
    EXPECT_EQ(image.pixel(100, 30), rgb(0x0000FF));
    EXPECT_EQ(image.pixel(90, 30), rgb(SystemColor::ScrollBar));
    EXPECT_EQ(image.pixel(60, 30), rgb(0x808080));
}

TEST_F(PaintSliderTest, AnEmptyRangeShowsTheGrooveWithoutAThumb)
{
    // The maximum now equals the minimum, so there is no range to place the thumb by.
    e.Param1[0] = 0;
    const QImage image = paint(0);
    EXPECT_EQ(image.pixel(30, 20), rgb(0x00FF00));
    // Row 30 lies below the groove but within the thumb's rows, so a thumb at any position would
    // show up here.
    for (int x = 0; x < 200; ++x)
        ASSERT_NE(image.pixel(x, 30), rgb(0x0000FF)) << x;
}

TEST_F(PaintSliderTest, AnOrientationAbove3ShowsOnlyTheBackground)
{
    // The two pixels checked below would be groove and thumb at a valid orientation.
    e.Param3[0] = 7;
    const QImage image = paint(50);
    EXPECT_EQ(image.pixel(30, 20), rgb(0x808080));
    EXPECT_EQ(image.pixel(100, 30), rgb(0x808080));
}

TEST(PaintSegments, LitAndUnlitSegmentsAndThePoint)
{
    auto table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    e.BackColor[0] = 0x000000;
    e.ForeColor[0] = 0x404040;
    e.Param1[0] = 0x0000FF;
    e.Style[0] = 2;
    e.Param4[0] = 5;
    e.Param3[0] = 0x0101;   // one digit, one decimal: ".7"
    QImage image = blank(60, 60);
    PaintSegments(image, PlanSegments(e, 0, 60, 60, 7, {}));
    // Two cells (60 - 2 - 4) div 2 = 27 wide; cell 0 the point, cell 1 at x0 = 31.
    // h = 56: the point (c, 51, c + 5, 56) with c = 2 + 11 = 13.
    EXPECT_EQ(image.pixel(15, 53), rgb(0x0000FF));
    // The point's cell draws no figure above the point.
    EXPECT_EQ(image.pixel(15, 20), rgb(0x000000));
    // 7: top lit, upper left unlit, lower right lit, bottom unlit.
    EXPECT_EQ(image.pixel(44, 4), rgb(0x0000FF));
    EXPECT_EQ(image.pixel(33, 15), rgb(0x404040));
    EXPECT_EQ(image.pixel(55, 45), rgb(0x0000FF));
    EXPECT_EQ(image.pixel(44, 55), rgb(0x404040));
    EXPECT_EQ(image.pixel(44, 15), rgb(0x000000));   // inside the figure
}

// The size checks hold trivially; what counts is that planning and painting finish with these
// values.
TEST(PaintGauges, ExtremeFieldsPaintWithinTheImage)
{
    auto table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    registers::WordImage words;
    e.Style[0] = 0xFFFF;     // thumb size, gap
    e.Param4[0] = 0xFFFF;    // segment thickness
    e.Param3[0] = 0x0402;    // four digits and two decimals
    e.Param1[0] = 0x7FFFFFFF;
    // From here to Param1 is a range of 4294967295, more than a signed 32-bit difference can hold.
    e.Param2[0] = static_cast<int32_t>(0x80000000u);
    // With a rim of two pixels on each side, a size of 1 or 3 leaves no room inside.
    for (const QSize size : {QSize(1, 1), QSize(3, 200), QSize(200, 3)}) {
        // The high bytes run through the directions 0 to 3, each with a different fill in the low
        // byte.
        for (uint16_t style : {uint16_t{0x0000}, uint16_t{0x0102}, uint16_t{0x0208}, uint16_t{0x03FF}}) {
            QImage bar = blank(size.width(), size.height());
            // The value is far past the maximum of 1, and multiplying it by a length of 200
            // exceeds 32 bits.
            PaintBar(bar, PlanBar(4294967295, 0, 1, style, size.width(), size.height(), kBack, kFore));
            EXPECT_EQ(bar.size(), size);
        }
        for (uint16_t orientation : {0, 1, 2, 3}) {
            e.Param3[0] = orientation;
            QImage slider = blank(size.width(), size.height());
            PaintSlider(slider, PlanSlider(e, 0, size.width(), size.height(), -5, ReadSliderRange(e, 0, words)));
            EXPECT_EQ(slider.size(), size);
        }
        // Param3 is the slider's orientation and also the segments' digits and decimals, so the
        // loop above has overwritten it.
        e.Param3[0] = 0x0402;
        QImage segments = blank(size.width(), size.height());
        PaintSegments(segments, PlanSegments(e, 0, size.width(), size.height(), -123456, {}));
        EXPECT_EQ(segments.size(), size);
    }
}

} // namespace
