// The input methods of the desktop, as the text keyboard switches them: the names installed, the
// one active and switching it off.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The names listed in ZEMLOR_INPUT_METHODS, separated by commas; none when it is unset. The
// desktop's own input methods are not driven: the choice stays within the program.
QStringList installedInputMethods();
// Makes an installed input method the active one; false for any other name.
bool activateInputMethod(const QString &name);
// Empty when the keyboard types plain keys.
QString activeInputMethod();
void closeInputMethod();

} // namespace platform
