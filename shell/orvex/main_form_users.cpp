// The main window's login, logout and user-management commands.
#include "shell/orvex/main_form.h"

#include "platform/message_box.h"
#include "records/users/user_rules.h"
#include "shell/orvex/entry_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/user_tab_form.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QToolBar>

namespace orvex {

namespace {

// These texts are also the login state: LoginOffered compares the button's tooltip with them. The
// logged-in tooltip must therefore differ from both.
const QString kLoginHintChinese = QStringLiteral("管理员登录");
const QString kLoginHintEnglish = QStringLiteral("Admin Login");

// The login button's two pictures: a user figure, grey with a key while nobody is
// logged in, green with a tick once somebody is.
QIcon loginPicture(bool loggedIn)
{
    QPixmap picture(32, 32);
    // A new pixmap's contents are undefined, so it is cleared before the figure is drawn.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = loggedIn ? QColor(0x2E, 0x9E, 0x3A) : QColor(0x80, 0x80, 0x80);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QRectF(9, 3, 12, 12));
    p.drawRoundedRect(QRectF(4, 16, 22, 14), 6, 6);
    p.setPen(QPen(loggedIn ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD8, 0xA0, 0x20), 2.5));
    p.setBrush(Qt::NoBrush);
    if (loggedIn) {
        p.drawPolyline(QPolygonF({QPointF(18, 24), QPointF(22, 28), QPointF(30, 18)}));
    } else {
        // The circle is the key's bow and the line below its shaft.
        p.drawEllipse(QRectF(20, 18, 7, 7));
        p.drawLine(QPointF(25, 25), QPointF(30, 30));
    }
    return QIcon(picture);
}

} // namespace

// The first system menu and ToolBar0 must already exist. N31 and SpeedButton5 are kept as members
// because their texts change with each login and logout; the user-management actions stay the same
// and need no member.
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
    // Needed before the first click: without this hint LoginOffered would be false and the button
    // would log out instead of opening the login form.
    SpeedButton5->setToolTip(kLoginHintChinese);
    SpeedButton5->setIcon(loginPicture(false));
    connect(SpeedButton5, &QAction::triggered, this, &TMainForm::LoginClick);
    QAction *userButton = ToolBar0->addAction(QStringLiteral("用户管理"));
    userButton->setObjectName(QStringLiteral("UserButton"));
    connect(userButton, &QAction::triggered, this, &TMainForm::UserManageClick);
}

// Both languages are accepted, so the answer stays right when the interface language changes after
// the tooltip was set.
bool TMainForm::LoginOffered() const
{
    const QString hint = SpeedButton5->toolTip();
    return hint == kLoginHintChinese || hint == kLoginHintEnglish;
}

// One command serves both directions, chosen by the tooltip. The result of the login dialog is not
// used here; the button turns to logout only through ShowLoggedIn.
void TMainForm::LoginClick()
{
    if (LoginOffered()) {
        if (forms().EntryFrm != nullptr)
            forms().EntryFrm->exec();
        return;
    }
    Logout();
}

void TMainForm::Logout()
{
    Globals &g = globals();
    // The new level depends on the old one and on whether password management is on, so it is not
    // simply reset to a fixed value.
    g.currentAccessLevel = users::levelAfterLogout(g.currentAccessLevel, g.passwordManagementOn);
    ShowLoggedOut();
}

// Changes the display only and leaves the access level alone. Setting the tooltip is what makes
// the next LoginClick open the login form.
void TMainForm::ShowLoggedOut()
{
    SpeedButton5->setToolTip(uiText(kLoginHintChinese, kLoginHintEnglish));
    SpeedButton5->setIcon(loginPicture(false));
    N31->setText(uiText(QStringLiteral("管理员登录(&E)"), QStringLiteral("Admin Login(&E)")));
}

// The counterpart of ShowLoggedOut: a tooltip that is neither login hint makes the next LoginClick
// log out.
void TMainForm::ShowLoggedIn()
{
    SpeedButton5->setToolTip(uiText(QStringLiteral("管理员注销"), QStringLiteral("Admin cancellation")));
    SpeedButton5->setIcon(loginPicture(true));
    N31->setText(uiText(QStringLiteral("管理员注销(&L)"), QStringLiteral("Admin cancellation(&L)")));
}

void TMainForm::UserManageClick()
{
    // The login check comes first, and a refusal ends the command before the user form is looked
    // up.
    if (!requireLogin(this))
        return;
    if (forms().UserTabFrm != nullptr)
        forms().UserTabFrm->exec();
}

} // namespace orvex
