// The seven-segment control: the digits it draws for a value, the segment pictures and where Paint
// puts each digit.
#include "shell/lcd_display/lcd_display.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using orvex::LcdDigitText;
using orvex::LcdLitSegments;
using orvex::Segment;
using orvex::TLcdDisplay;

// Follows a value through the control in steps: the value becomes one character per cell, a figure
// becomes a set of lit segments, the segments become a picture, and painting places the pictures
// in the cells. The early tests check the pure functions, the later ones sample single pixels of
// the pictures and of a rendered control. Those sample points rest on the default digit of 20 by
// 30 with line width 5, so a change of these defaults means new points here.
TEST(LcdDisplay, DigitTextPadsAndCuts)
{
    const struct {
        const char *name;
        int value;
        int digits;
        QString text;
    } cases[] = {
        {"7 with two digits", 7, 2, "07"},
        {"zero fills all cells", 0, 4, "0000"},
        {"exact width", 2026, 4, "2026"},
        {"too many digits keeps the first ones", 12345, 3, "123"},
        {"negative leaves the cells dark", -3, 2, "  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcdDigitText(c.value, c.digits), c.text) << c.name;
}

TEST(LcdDisplay, FiguresLightTheUsualSegments)
{
    const auto count = [](int digit) {
        const auto lit = LcdLitSegments(digit);
        return std::count(lit.begin(), lit.end(), true);
    };
    // The segment count of each figure on a common seven-segment display.
    const int expected[] = {6, 2, 5, 5, 4, 5, 6, 3, 7, 6};
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ(count(digit), expected[digit]) << "digit " << digit;
    // The count cannot tell 0, 6 and 9 apart, since each lights six segments. Naming the one that
    // stays dark settles the whole figure.
    EXPECT_FALSE(LcdLitSegments(0)[static_cast<size_t>(Segment::Middle)]) << "0 has no middle bar";
    EXPECT_TRUE(LcdLitSegments(8)[static_cast<size_t>(Segment::Middle)]);
    EXPECT_FALSE(LcdLitSegments(6)[static_cast<size_t>(Segment::UpperRight)]) << "6 is open at the upper right";
    EXPECT_FALSE(LcdLitSegments(9)[static_cast<size_t>(Segment::LowerLeft)]) << "9 is open at the lower left";
}

// A pixel inside each segment of the default 20 x 30 digit with line width 5.
QPoint insideSegment(Segment s)
{
    // The side bars are 5 wide, so x = 2 falls in the left one and x = 17 in the right one; y = 2
    // and y = 27 fall in the top and bottom bars in the same way.
    switch (s) {
    case Segment::Top: return {10, 2};
    case Segment::UpperLeft: return {2, 8};
    case Segment::UpperRight: return {17, 8};
    case Segment::Middle: return {10, 15};
    case Segment::LowerLeft: return {2, 22};
    case Segment::LowerRight: return {17, 22};
    case Segment::Bottom: return {10, 27};
    }
    return {};
}

TEST(LcdDisplay, DigitBitmapsShowLitAndDarkSegments)
{
    TLcdDisplay lcd;
    for (int digit = 0; digit < 10; ++digit) {
        const QImage &bitmap = lcd.digitBitmap(digit);
        // The points from insideSegment fit this size alone, so a picture of another size ends the
        // test before its pixels are read.
        ASSERT_EQ(bitmap.size(), QSize(20, 30));
        const auto lit = LcdLitSegments(digit);
        for (int s = 0; s < orvex::kSegmentCount; ++s) {
            // A dark segment is painted in its own colour, not left as background.
            const QColor expected = lit[static_cast<size_t>(s)] ? lcd.LightOnColor() : lcd.LightOffColor();
            EXPECT_EQ(bitmap.pixelColor(insideSegment(static_cast<Segment>(s))), expected)
                << "digit " << digit << " segment " << s;
        }
        EXPECT_EQ(bitmap.pixelColor(10, 8), lcd.BackgroundColor()) << "the hole of the upper half";
    }
}

TEST(LcdDisplay, ColourChangeRebuildsTheDigits)
{
    TLcdDisplay lcd;
    lcd.setLightOnColor(Qt::red);
    lcd.setBackgroundColor(Qt::white);
    EXPECT_EQ(lcd.digitBitmap(8).pixelColor(insideSegment(Segment::Middle)), QColor(Qt::red));
    EXPECT_EQ(lcd.digitBitmap(8).pixelColor(10, 8), QColor(Qt::white));
    // Once drawn, the pictures follow every later change too.
    lcd.setLightOnColor(Qt::blue);
    lcd.setDigitWidth(12);
    EXPECT_EQ(lcd.digitBitmap(8).size(), QSize(12, 30));
    // At width 12 the points of insideSegment no longer fit, so the top bar is sampled at the new
    // middle, x = 6.
    EXPECT_EQ(lcd.digitBitmap(8).pixelColor(6, 1), QColor(Qt::blue)) << "the top segment";
}

// What a two-digit control of the given width paints for the value.
QImage paintedTwoDigits(TLcdDisplay &lcd, int width, int value)
{
    lcd.resize(width, 36);
    lcd.setNumDigits(2);
    lcd.setValue(value);
    QImage shot(lcd.size(), QImage::Format_RGB32);
    // Rendering into an image works without showing the widget on a screen.
    lcd.render(&shot);
    return shot;
}

TEST(LcdDisplay, PaintCentresEachDigitInItsCell)
{
    TLcdDisplay lcd;
    // Two cells share 168 pixels, 84 each. A digit 20 wide leaves (84 - 20) / 2 = 32 on its left,
    // the second starts at 84 + 32 = 116, and the height of 36 leaves (36 - 30) / 2 = 3 above.
    const QImage shot = paintedTwoDigits(lcd, 168, 7);
    // Cells of 84 pixels: digits at x = 32 and 116, y = 3.
    const QPoint zeroMiddle(32 + 10, 3 + 15);
    const QPoint sevenTop(116 + 10, 3 + 2);
    const QPoint sevenMiddle(116 + 10, 3 + 15);
    EXPECT_EQ(shot.pixelColor(zeroMiddle), lcd.LightOffColor()) << "leading 0 has a dark middle bar";
    EXPECT_EQ(shot.pixelColor(32 + 10, 3 + 2), lcd.LightOnColor()) << "leading 0 is drawn";
    EXPECT_EQ(shot.pixelColor(sevenTop), lcd.LightOnColor());
    EXPECT_EQ(shot.pixelColor(sevenMiddle), lcd.LightOffColor());
    EXPECT_EQ(shot.pixelColor(5, 18), lcd.BackgroundColor()) << "outside the digits";
}

TEST(LcdDisplay, ValueWithMoreDigitsDrawsItsFirstOnes)
{
    TLcdDisplay lcd;
    // At width 40 a cell is exactly one digit wide, so the digits start at x = 0 and 20 with no
    // margin. Keeping the last digits, "89", would light the top of the first cell and fail below.
    const QImage shot = paintedTwoDigits(lcd, 40, 189);
    // "18": the first cell shows 1 (top dark), the second 8 (middle lit).
    EXPECT_EQ(shot.pixelColor(0 + 10, 3 + 2), lcd.LightOffColor());
    EXPECT_EQ(shot.pixelColor(20 + 10, 3 + 15), lcd.LightOnColor());
}

} // namespace
