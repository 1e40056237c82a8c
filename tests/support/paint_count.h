// Counts the paints a widget gets, whoever asks for them: a job that holds the event loop paints
// only what it repaints itself.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace testing_support {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace testing_support
