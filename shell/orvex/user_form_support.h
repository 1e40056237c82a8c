// What the login dialog and the user form share: their boxes, free-text fields on the text
// keyboard, their place on the screen and the user database.
#pragma once

#include "records/users/user_rules.h"
#include "records/users/user_settings.h"

#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

namespace platform {
class AccessDatabase;
}

namespace orvex {

// Section Users of Orvex.ini beside the program.
users::UserSettings userSettings();
// RunDat/UseData.mdb beside the program: the users, the password switch and the server hosts.
// Waits for the making startMakingUserData began, so that nothing reads it half made.
QString userDataPath();
// Makes the database with the super user of the settings when it is missing, on a thread of its
// own: hashing the new super user's password is most of what a first start costs before its first
// screen, and the start timer leaves that time unused.
void startMakingUserData();
// Waits for that making to end; a failure becomes a recent event, once. Main thread only.
void awaitUserData();
// One connection to it for the host list and the password switch; empty on failure, with the
// driver's text in error.
std::unique_ptr<platform::AccessDatabase> openUserData(QString *error = nullptr);
// The user functions' view of it, made with the super user of the settings when it is missing.
users::UserTable userTable();

// Shows the step's box, or its data error in the standard error box; then the focus goes to the
// field the notice names (widget looked up by focusOf), its text selected when the notice says so.
void showStep(QWidget *parent, const users::StepResult &step, const std::function<QWidget *(users::Field)> &focusOf);

// While the main window's SoftKey item is ticked, a click into the field opens the text keyboard
// for free text; its result goes back into the field, all selected, and then done runs.
void enterFreeTextOnClick(QLineEdit *field, std::function<void()> done = {});

// False, after the box "管理员未成功登录,不能操作 ！", while nobody is logged in: the guard of the
// user management, clearing a buffer and the database backup.
bool requireLogin(QWidget *parent);

// Centred across the screen, 118 pixels from its top.
void placeUserForm(QWidget *form);

} // namespace orvex
