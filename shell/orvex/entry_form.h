// TEntryFrm "管理员登录": the login dialog. Its checks are the users library's; a login sets the
// access level, the user form's user and the main window's login command.
#pragma once

#include "records/users/user_rules.h"
#include "records/users/user_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvex {

class TEntryFrm : public QDialog {
    Q_OBJECT
public:
    TEntryFrm(const users::UserSettings &settings, QWidget *parent = nullptr);

    QComboBox *UserName = nullptr;
    QLineEdit *PassWord = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void OkButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lives with the dialog: the wait after failed logins holds for the whole session.
    users::LoginThrottles throttle_;
};

} // namespace orvex
