// Which input method the text keyboard's panel may switch on, and what it says when the name
// chosen is not installed.
#pragma once

#include <QString>
#include <QStringList>

namespace text_keyboard {

enum class InputMethodChoice { NoChoice, Installed, NotInstalled };

// An empty (trimmed) name, or no input method installed at all, is no choice.
InputMethodChoice ChooseInputMethod(const QString &name, const QStringList &installed);
QString NotInstalledText(const QString &name, bool chineseUI);

} // namespace text_keyboard
