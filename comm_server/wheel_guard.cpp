#include "comm_server/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace merlo {

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->hasFocus())
            return false;
        // The holder gets the turn, so the scroll area around still scrolls.
        if (QWidget *holder = widget->parentWidget())
            QCoreApplication::sendEvent(holder, event);
        return true;
    }
};

} // namespace

void wheelChangesOnlyWithFocus(QWidget *root)
{
    auto *guard = new WheelGuard(root);
    const auto watch = [guard](QWidget *w) {
        // A click or Tab still gives the focus, the wheel alone does not.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(guard);
    };
    for (QComboBox *box : root->findChildren<QComboBox *>())
        watch(box);
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>())
        watch(box);
}

} // namespace merlo
