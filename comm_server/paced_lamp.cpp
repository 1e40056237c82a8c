/*
 * Shows a change at once while the hold-off timer is idle, and otherwise keeps it until the timer
 * fires; a newer text replaces the waiting one, and several inversions become one.
 */
#include "comm_server/paced_lamp.h"

#include "comm_server/lamp_shape.h"

#include <QLabel>

#include <utility>

namespace merlo {

PacedLamp::PacedLamp(LampShape &lamp, QLabel &label) : lamp_(lamp), label_(label)
{
    holdOff_.setSingleShot(true);
    holdOff_.setInterval(kShowEvery);
    QObject::connect(&holdOff_, &QTimer::timeout, &holdOff_, [this] { showPending(); });
}

void PacedLamp::showPending()
{
    // The timer is not started again here, so the next change shows at once.
    if (!text_ && !invert_)
        return;
    if (text_)
        label_.setText(*std::exchange(text_, std::nullopt));
    if (std::exchange(invert_, false))
        lamp_.invertColor();
    holdOff_.start();
}

void PacedLamp::setColor(const QColor &color)
{
    // A waiting blink would otherwise invert the colour set here.
    invert_ = false;
    lamp_.setColor(color);
}

void PacedLamp::invert()
{
    invert_ = true;
    if (!holdOff_.isActive())
        showPending();
}

void PacedLamp::showText(const QString &text)
{
    text_ = text;
    if (!holdOff_.isActive())
        showPending();
}

} // namespace merlo
