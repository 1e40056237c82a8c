// TUserTabFrm "用户管理": the logged-in user, and pages that add users, change the logged-in
// user's password, delete users and switch password management. The rules are the users
// library's; this form shows them.
#pragma once

#include "records/users/user_rules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvex {

class TUserTabFrm : public QDialog {
    Q_OBJECT
public:
    explicit TUserTabFrm(QWidget *parent = nullptr);

    // Adds every user name to the box's list; a database error shows in the error box.
    void GetUserList(QComboBox *box);
    // A login: the name and, in En_type, the level's name. They stay after a logout.
    void setLoggedInUser(const QString &name, uint8_t level);
    users::LoggedInUser loggedInUser() const;
    // The stored switch, put into the choice at start without storing it again.
    void showPasswordSwitch(bool on);

    QLineEdit *Edit_M_username = nullptr;   // Tag holds the level
    QLineEdit *En_type = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *AddName = nullptr;
    QLineEdit *AddPassword = nullptr;
    QLineEdit *AddConfirm = nullptr;
    QComboBox *AddLevel = nullptr;
    QPushButton *AddSubmit = nullptr;
    QLineEdit *OldPassword = nullptr;
    QLineEdit *NewPassword = nullptr;
    QLineEdit *NewConfirm = nullptr;
    QPushButton *EditSubmit = nullptr;
    QLineEdit *DeleteName = nullptr;
    QPushButton *DeleteButton = nullptr;
    QComboBox *PassManage = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLevelName();
    QWidget *addPage();
    QWidget *passwordPage();
    QWidget *deletePage();
    QWidget *switchPage();
    QPushButton *closeButton(QWidget *page);
    QWidget *fieldOf(users::Field field) const;
    void AddSubmitClick();
    void EditSubmitClick();
    void DeleteClick();
    void PassManageChange(int index);
};

} // namespace orvex
