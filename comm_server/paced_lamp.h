// A lamp and a label that a poller changes with every request and reply, shown at a pace the
// window can paint.
#pragma once

#include <QColor>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QLabel;

namespace merlo {

class LampShape;

class PacedLamp {
public:
    // The lamp blinks and the label changes with every reply and request, which a device that
    // answers fast brings many times a second: each is shown at once when nothing was shown for
    // this long, and otherwise the newest state at its end. Each paint costs the server more
    // than the request it shows (at ten a second, a third of its processor time with the demo
    // polling): four a second still show the link alive.
    static constexpr std::chrono::milliseconds kShowEvery{250};

    PacedLamp(LampShape &lamp, QLabel &label);

    // At once: a lamp turned green or grey says the link opened, closed or went silent.
    void setColor(const QColor &color);
    void invert();
    void showText(const QString &text);

private:
    void showPending();

    LampShape &lamp_;
    QLabel &label_;
    QTimer holdOff_;   // running while a change just shown holds off the next
    std::optional<QString> text_;
    bool invert_ = false;
};

} // namespace merlo
