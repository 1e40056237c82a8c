/*
 * Wraps window messages as Qt events and posts them; the receiver's event queue owns and deletes
 * each event, and for a null receiver none is made, so no count rises.
 */
#include "platform/window_messages.h"

#include <QCoreApplication>

namespace platform {

QEvent::Type WindowMessageEvent::eventType()
{
    // Registered once, on first use; initialising a static is thread-safe, so all threads get one
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postWindowMessage(QObject *receiver, int message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}

void postCountedWindowMessage(QObject *receiver, WindowMessageEvent::Counts waiting, int message,
                              std::intptr_t wParam, std::intptr_t lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam, std::move(waiting)));
}

} // namespace platform
