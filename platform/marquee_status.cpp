/*
 * Moves a caption across a widget: each timer tick runs Step, which shifts x_ and asks for a
 * repaint, and paintEvent draws the caption there. A new caption, scroll type or size goes through
 * restart, which puts x_ back at its starting place and runs or stops the timer. Colours and delay
 * change without moving the caption.
 */
#include "platform/marquee_status.h"

#include <QPainter>

namespace platform {

TRzMarqueeStatus::TRzMarqueeStatus(QWidget *parent) : QWidget(parent)
{
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &TRzMarqueeStatus::Step);
}

void TRzMarqueeStatus::setCaption(const QString &caption)
{
    caption_ = caption;
    restart();
}

void TRzMarqueeStatus::setScrollType(TRzScrollType type)
{
    type_ = type;
    restart();
}

void TRzMarqueeStatus::setScrollDelay(int milliseconds)
{
    timer_.setInterval(std::max(milliseconds, 1));
}

void TRzMarqueeStatus::setColor(const QColor &colour)
{
    colour_ = colour;
    update();
}

void TRzMarqueeStatus::setFontColor(const QColor &colour)
{
    fontColour_ = colour;
    update();
}

int TRzMarqueeStatus::captionWidth() const { return fontMetrics().horizontalAdvance(caption_); }

// A caption enters from the edge it moves away from; without scrolling it stands at the left.
void TRzMarqueeStatus::restart()
{
    switch (type_) {
    case TRzScrollType::stLeftToRight: x_ = -captionWidth(); break;
    case TRzScrollType::stRightToLeft: x_ = width(); break;
    case TRzScrollType::stNone: x_ = 0; break;
    }
    if (type_ == TRzScrollType::stNone)
        timer_.stop();
    else
        timer_.start();
    update();
}

void TRzMarqueeStatus::Step()
{
    if (type_ == TRzScrollType::stLeftToRight) {
        x_ += step_;
        // The caption leaves wholly before it returns: in a pane 200 wide, a caption of 50 runs
        // from -50 to 200, and 201 sends it back to -50.
        if (x_ > width())
            x_ = -captionWidth();
    } else if (type_ == TRzScrollType::stRightToLeft) {
        x_ -= step_;
        if (x_ < -captionWidth())
            x_ = width();
    }
    update();
}

void TRzMarqueeStatus::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
    painter.setPen(fontColour_);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // drawText takes the baseline, not the top: height 30, ascent 12 and descent 4 give 19, which
    // leaves 7 pixels above and below.
    painter.drawText(QPoint(x_, (height() + metrics.ascent() - metrics.descent()) / 2), caption_);
}

void TRzMarqueeStatus::resizeEvent(QResizeEvent *)
{
    restart();
}

} // namespace platform
