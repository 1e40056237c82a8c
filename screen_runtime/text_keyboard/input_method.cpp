/*
 * Sorts a chosen input method name into none, installed or not installed, and words the message
 * for the last case.
 */
#include "screen_runtime/text_keyboard/input_method.h"

namespace text_keyboard {

InputMethodChoice ChooseInputMethod(const QString &name, const QStringList &installed)
{
    if (name.trimmed().isEmpty() || installed.isEmpty())
        return InputMethodChoice::NoChoice;
    // Trimming serves only the blank test; the name is compared exactly as given, so "abc " does
    // not match "abc".
    return installed.contains(name) ? InputMethodChoice::Installed : InputMethodChoice::NotInstalled;
}

QString NotInstalledText(const QString &name, bool chineseUI)
{
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    return chineseUI ? QStringLiteral("指定的") + quoted + QStringLiteral("输入法不存在")
                     : QStringLiteral("Designated") + quoted + QStringLiteral("Input method does not exist");
}

} // namespace text_keyboard
