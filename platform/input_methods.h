// The desktop's input methods, as the text keyboard switches them: IBus (org.freedesktop.IBus) or
// fcitx5 (org.fcitx.Fcitx.Controller1), whichever runs, over D-Bus.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

enum class InputMethodFramework { None, IBus, Fcitx5 };

struct InputMethod {
    QString name;   // what the panel lists
    QString id;     // what the framework is told
};

// Where the frameworks are asked. Empty addresses are the desktop's own: IBus on its bus (the
// address IBus publishes for the display) and else on the session bus, fcitx5 on the session bus.
// Tests name a private bus that carries fake services.
struct InputMethodRoute {
    QString sessionAddress{};
    QString ibusAddress{};
    // The text keyboard asks on the screens' thread: a framework that hangs must not stop them.
    int replyMs = 200;
};
void setInputMethodRoute(const InputMethodRoute &route);

// Which framework answered the last look; None when neither runs.
InputMethodFramework inputMethodFramework();
// The input methods the running framework offers, keyboard layouts left out; none when neither
// framework runs. Asked afresh at every call.
std::vector<InputMethod> desktopInputMethods();
// Their names.
QStringList installedInputMethods();
// Switches the desktop to the input method of that name; false, with the reason in why, when
// it is not offered or the framework refused.
bool activateInputMethod(const QString &name, QString *why = nullptr);
// The input method this program switched on; empty when the keyboard types plain keys.
QString activeInputMethod();
// Switches back to what the desktop had before.
void closeInputMethod();

} // namespace platform
