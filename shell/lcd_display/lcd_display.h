// TLcdDisplay: a non-negative integer as a row of seven-segment digits, the tool bar's clock.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QString>
#include <QWidget>

#include <array>

namespace orvex {

// The seven segments in the order the digit bitmaps are built: top, upper left, upper right,
// middle, lower left, lower right, bottom.
enum class Segment { Top, UpperLeft, UpperRight, Middle, LowerLeft, LowerRight, Bottom };
constexpr int kSegmentCount = 7;

// The polygons of the seven segments in a digit cell of w x h with line width t.
std::array<QPolygon, kSegmentCount> LcdSegmentPolygons(int w, int h, int t);
// Which segments digit 0..9 lights, indexed by Segment.
std::array<bool, kSegmentCount> LcdLitSegments(int digit);
// The characters Paint draws: the value zero-padded to numDigits, cut to its first numDigits
// characters when longer. A negative value has no digit picture: its cells stay dark.
QString LcdDigitText(int value, int numDigits);

class TLcdDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TLcdDisplay(QWidget *parent = nullptr);

    int NumDigits() const { return numDigits_; }
    int Value() const { return value_; }
    int DigitHeight() const { return digitHeight_; }
    int DigitWidth() const { return digitWidth_; }
    int DigitLineWidth() const { return digitLineWidth_; }
    QColor BackgroundColor() const { return background_; }
    QColor LightOnColor() const { return lightOn_; }
    QColor LightOffColor() const { return lightOff_; }

    void setNumDigits(int digits);
    void setValue(int value);
    void setDigitHeight(int height);
    void setDigitWidth(int width);
    void setDigitLineWidth(int width);
    void setBackgroundColor(const QColor &colour);
    void setLightOnColor(const QColor &colour);
    void setLightOffColor(const QColor &colour);

    // The prepared picture of digit 0..9.
    const QImage &digitBitmap(int digit) const
    {
        prepareDigits();
        return digits_[static_cast<size_t>(digit)];
    }
    QSize sizeHint() const override { return {168, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A setter only marks the pictures stale: the clock's six displays are set up with six
    // setters each, and drawing their ten digits every time cost the start several milliseconds.
    void rebuildDigits();
    void prepareDigits() const;

    int numDigits_ = 6;
    int value_ = 0;
    int digitHeight_ = 30;
    int digitWidth_ = 20;
    int digitLineWidth_ = 5;
    QColor background_{0x00, 0x80, 0x80};
    QColor lightOn_{0x00, 0xFF, 0x00};
    QColor lightOff_{0x00, 0x80, 0x00};
    mutable std::array<QImage, 10> digits_;
    mutable bool digitsStale_ = true;
};

} // namespace orvex
