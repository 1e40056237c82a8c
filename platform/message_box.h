// Every message box of every program goes through here, so that the programs can run unattended.
#pragma once

#include <QString>
#include <initializer_list>

class QWidget;

namespace platform {

enum class MsgButton { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class MsgIcon { None, Information, Warning, Error, Question };

// With ZEMLOR_MESSAGE_LOG naming a file, the box is appended to it as one line and answered with
// the next answer of ZEMLOR_MESSAGE_ANSWERS (comma-separated, e.g. "Yes,No") or its default
// button; no window opens. Otherwise a modal box asks the person.
MsgButton messageBox(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon,
                     std::initializer_list<MsgButton> buttons, MsgButton defaultButton);

// The common shapes.
inline void showMessage(QWidget *parent, const QString &caption, const QString &text,
                        MsgIcon icon = MsgIcon::Information)
{
    messageBox(parent, caption, text, icon, {MsgButton::Ok}, MsgButton::Ok);
}
inline bool askYesNo(QWidget *parent, const QString &caption, const QString &text,
                     MsgButton defaultButton = MsgButton::Yes)
{
    return messageBox(parent, caption, text, MsgIcon::Question, {MsgButton::Yes, MsgButton::No}, defaultButton)
        == MsgButton::Yes;
}

QString buttonName(MsgButton button);

} // namespace platform
