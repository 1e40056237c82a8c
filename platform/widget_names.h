// The forms name their controls as the designer did, so that tests and the language files find
// them by name; this names a control where it is made.
#pragma once

#include <QLatin1String>
#include <QString>

namespace platform {

template <class W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace platform
