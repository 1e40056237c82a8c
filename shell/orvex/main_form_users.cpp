// The main window's login, logout and user-management commands.
#include "shell/orvex/main_form.h"

#include "platform/message_box.h"
#include "records/users/user_rules.h"
#include "shell/orvex/entry_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_tab_form.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace orvex {

namespace {

const QString kLoginHintChinese = QStringLiteral("管理员登录");
const QString kLoginHintEnglish = QStringLiteral("Admin Login");

} // namespace

void TMainForm::buildUserCommands()
{
    QMenu *system = mainMenus_[0];
    N31 = system->addAction(QStringLiteral("管理员登录(&E)"));
    N31->setObjectName(QStringLiteral("N31"));
    connect(N31, &QAction::triggered, this, &TMainForm::LoginClick);
    QAction *users = system->addAction(QStringLiteral("用户管理(&U)"));
    users->setObjectName(QStringLiteral("N32"));
    connect(users, &QAction::triggered, this, &TMainForm::UserManageClick);
    SpeedButton5 = ToolBar0->addAction(QStringLiteral("登录"));
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setToolTip(kLoginHintChinese);
    connect(SpeedButton5, &QAction::triggered, this, &TMainForm::LoginClick);
    QAction *userButton = ToolBar0->addAction(QStringLiteral("用户管理"));
    userButton->setObjectName(QStringLiteral("UserButton"));
    connect(userButton, &QAction::triggered, this, &TMainForm::UserManageClick);
}

void TMainForm::LoginClick()
{
    const QString hint = SpeedButton5->toolTip();
    if (hint == kLoginHintChinese || hint == kLoginHintEnglish) {
        if (forms().EntryFrm != nullptr)
            forms().EntryFrm->exec();
        return;
    }
    Logout();
}

void TMainForm::Logout()
{
    Globals &g = globals();
    g.currentAccessLevel = users::levelAfterLogout(g.currentAccessLevel, g.passwordManagementOn);
    SpeedButton5->setToolTip(uiText(kLoginHintChinese, kLoginHintEnglish));
    N31->setText(uiText(QStringLiteral("管理员登录(&E)"), QStringLiteral("Admin Login(&E)")));
}

void TMainForm::ShowLoggedIn()
{
    SpeedButton5->setToolTip(uiText(QStringLiteral("管理员注销"), QStringLiteral("Admin cancellation")));
    N31->setText(uiText(QStringLiteral("管理员注销(&L)"), QStringLiteral("Admin cancellation(&L)")));
}

void TMainForm::UserManageClick()
{
    if (users::ranksAsNobody(globals().currentAccessLevel)) {
        platform::showMessage(this, uiText(QStringLiteral("提示"), QStringLiteral("Hint")),
                              uiText(QStringLiteral("管理员未成功登录,不能操作 ！"),
                                     QStringLiteral("The administrator has not logged in, can not operate!")),
                              platform::MsgIcon::Error);
        return;
    }
    if (forms().UserTabFrm != nullptr)
        forms().UserTabFrm->exec();
}

} // namespace orvex
