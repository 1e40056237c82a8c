/*
 * Draws a number as seven-segment digits from ten ready-made pictures, one per figure. Setters
 * that change a digit's size, line width or colours mark those pictures stale, and the next paint,
 * or the next request for a picture, redraws all ten before using one. The number and the digit
 * count do not affect the pictures, so changing them only asks for a repaint. Painting turns the
 * value into text and places one picture per character.
 */
#include "shell/lcd_display/lcd_display.h"

#include <QPainter>

#include <algorithm>

namespace orvex {

namespace {

// Top, upper left, upper right, middle, lower left, lower right, bottom.
constexpr std::array<std::array<bool, kSegmentCount>, 10> kFigures = {{
    {true, true, true, false, true, true, true},       // 0
    {false, false, true, false, false, true, false},   // 1
    {true, false, true, true, true, false, true},      // 2
    {true, false, true, true, false, true, true},      // 3
    {false, true, true, true, false, true, false},     // 4
    {true, true, false, true, false, true, true},      // 5
    {true, true, false, true, true, true, true},       // 6
    {true, false, true, false, false, true, false},    // 7
    {true, true, true, true, true, true, true},        // 8
    {true, true, true, true, false, true, true},       // 9
}};

// Sizes below one pixel would give empty pictures and a division by zero in Paint.
int atLeastOne(int value) { return std::max(1, value); }

} // namespace

// Neighbouring segments share their slanted edges, so the seven together form a closed figure
// eight. With w 20, h 30 and t 5, m is 15 and d is 2: the middle bar has its tips at (0, 15) and
// (19, 15) and spans rows 13 to 17.
std::array<QPolygon, kSegmentCount> LcdSegmentPolygons(int w, int h, int t)
{
    const int m = h / 2;
    const int d = t / 2;
    return {{
        QPolygon({QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - t, t - 1), QPoint(t - 1, t - 1)}),
        QPolygon({QPoint(0, 0), QPoint(t - 1, t - 1), QPoint(t - 1, m - d), QPoint(0, m)}),
        QPolygon({QPoint(w - 1, 0), QPoint(w - 1, m), QPoint(w - t, m - d), QPoint(w - t, t - 1)}),
        QPolygon({QPoint(0, m), QPoint(t - 1, m - d), QPoint(w - t, m - d), QPoint(w - 1, m), QPoint(w - t, m + d),
                  QPoint(t - 1, m + d)}),
        QPolygon({QPoint(0, m), QPoint(t - 1, m + d), QPoint(t - 1, h - t), QPoint(0, h - 1)}),
        QPolygon({QPoint(w - 1, m), QPoint(w - 1, h - 1), QPoint(w - t, h - t), QPoint(w - t, m + d)}),
        QPolygon({QPoint(0, h - 1), QPoint(t - 1, h - t), QPoint(w - t, h - t), QPoint(w - 1, h - 1)}),
    }};
}

std::array<bool, kSegmentCount> LcdLitSegments(int digit)
{
    // Outside 0..9 the empty braces give seven false values, so no segment is lit and the table is
    // not read.
    if (digit < 0 || digit > 9)
        return {};
    return kFigures[static_cast<size_t>(digit)];
}

QString LcdDigitText(int value, int numDigits)
{
    // QString::left returns the whole string for a negative length, so the count is held at zero
    // or more.
    const int n = std::max(0, numDigits);
    if (value < 0)
        return QString(n, QLatin1Char(' '));
    // With six digits, 42 becomes 000042, while 1234567 becomes 123456 and loses its last figure.
    return QString::number(value).rightJustified(n, QLatin1Char('0')).left(n);
}

TLcdDisplay::TLcdDisplay(QWidget *parent) : QWidget(parent)
{
    resize(168, 36);
    rebuildDigits();
}

void TLcdDisplay::setNumDigits(int digits)
{
    numDigits_ = atLeastOne(digits);
    update();
}

void TLcdDisplay::setValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void TLcdDisplay::setDigitHeight(int height)
{
    digitHeight_ = atLeastOne(height);
    rebuildDigits();
}

void TLcdDisplay::setDigitWidth(int width)
{
    digitWidth_ = atLeastOne(width);
    rebuildDigits();
}

void TLcdDisplay::setDigitLineWidth(int width)
{
    digitLineWidth_ = atLeastOne(width);
    rebuildDigits();
}

void TLcdDisplay::setBackgroundColor(const QColor &colour)
{
    background_ = colour;
    rebuildDigits();
}

void TLcdDisplay::setLightOnColor(const QColor &colour)
{
    lightOn_ = colour;
    rebuildDigits();
}

void TLcdDisplay::setLightOffColor(const QColor &colour)
{
    lightOff_ = colour;
    rebuildDigits();
}

void TLcdDisplay::rebuildDigits()
{
    digitsStale_ = true;
    update();
}

// Const because painting and digitBitmap both come through here; the pictures and the stale flag
// are mutable for that reason.
void TLcdDisplay::prepareDigits() const
{
    if (!digitsStale_)
        return;
    digitsStale_ = false;
    const auto polygons = LcdSegmentPolygons(digitWidth_, digitHeight_, digitLineWidth_);
    for (int digit = 0; digit < 10; ++digit) {
        QImage image(digitWidth_, digitHeight_, QImage::Format_RGB32);
        image.fill(background_);
        QPainter painter(&image);
        const auto lit = LcdLitSegments(digit);
        for (int s = 0; s < kSegmentCount; ++s) {
            const QColor colour = lit[static_cast<size_t>(s)] ? lightOn_ : lightOff_;
            // The pen draws the outline in the segment's own colour. On an edge two segments
            // share, the one later in the order wins.
            painter.setPen(colour);
            painter.setBrush(colour);
            painter.drawPolygon(polygons[static_cast<size_t>(s)]);
        }
        digits_[static_cast<size_t>(digit)] = std::move(image);
    }
}

void TLcdDisplay::paintEvent(QPaintEvent *)
{
    prepareDigits();
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const QString text = LcdDigitText(value_, numDigits_);
    // numDigits_ is at least 1, so the division holds. At 168 x 36 with six digits of 20 x 30, a
    // cell is 28 wide, the pictures start at x 4, 32, 60 and so on, and y is 3.
    const int cell = width() / numDigits_;
    const int y = (height() - digitHeight_) / 2;
    for (int i = 0; i < text.size(); ++i) {
        const int digit = text[i].digitValue();
        // A blank from a negative value has digitValue -1; its cell keeps the plain background.
        if (digit < 0)
            continue;
        painter.drawImage((cell - digitWidth_) / 2 + i * cell, y, digits_[static_cast<size_t>(digit)]);
    }
}

} // namespace orvex
