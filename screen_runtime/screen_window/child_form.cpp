/*
 * A form that stands alone or fills a host panel: the embedded one watches its panel's events and
 * takes over the new contents rectangle on each resize.
 */
#include "screen_runtime/screen_window/child_form.h"

#include <QEvent>

namespace orvex {

TChildForm::TChildForm() : QWidget(nullptr) {}

TChildForm::TChildForm(QWidget *hostPanel) : QWidget(hostPanel), embedded_(true), hostPanel_(hostPanel)
{
    setWindowFlags(Qt::Widget);
    setGeometry(hostPanel->contentsRect());
    hostPanel->installEventFilter(this);
}

bool TChildForm::eventFilter(QObject *watched, QEvent *event)
{
    if (embedded_ && watched == hostPanel_ && event->type() == QEvent::Resize)
        setGeometry(hostPanel_->contentsRect());
    // The event is only observed: passing it on lets the panel handle its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvex
