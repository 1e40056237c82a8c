#include "platform/input_methods.h"

#include <QtGlobal>

namespace platform {

namespace {

QString &active()
{
    static QString name;
    return name;
}

} // namespace

QStringList installedInputMethods()
{
    QStringList names;
    for (const QString &name : qEnvironmentVariable("ZEMLOR_INPUT_METHODS").split(QLatin1Char(','))) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names;
}

bool activateInputMethod(const QString &name)
{
    if (!installedInputMethods().contains(name))
        return false;
    active() = name;
    return true;
}

QString activeInputMethod() { return active(); }

void closeInputMethod() { active().clear(); }

} // namespace platform
