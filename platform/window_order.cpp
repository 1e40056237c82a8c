#include "platform/window_order.h"

#include <QWidget>

namespace platform {

void stayOnTopWithOwner(QWidget *window, const QWidget *owner)
{
    if (window == nullptr || owner == nullptr)
        return;
    if (owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace platform
