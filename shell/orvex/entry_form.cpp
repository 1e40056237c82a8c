#include "shell/orvex/entry_form.h"

#include "shell/language_files/form_texts.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/user_tab_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace orvex {

TEntryFrm::TEntryFrm(const users::UserSettings &settings, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EntryFrm"));
    setProperty("formClass", QStringLiteral("TEntryFrm"));
    setWindowTitle(QStringLiteral("管理员登录"));
    setModal(true);
    auto *form = new QFormLayout(this);
    UserName = new QComboBox(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setEditable(true);
    UserName->lineEdit()->setMaxLength(users::kMaxLoginNameLength);
    // Wide enough for a whole user name, and for the English hint the language file puts in.
    UserName->setMinimumContentsLength(users::kMaxNameLength);
    UserName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A hint, not a name: what the operator picks or types is the only name the login sees.
    UserName->lineEdit()->setPlaceholderText(QStringLiteral("请选择"));
    UserName->lineEdit()->setObjectName(QStringLiteral("UserNameEdit"));
    enterFreeTextOnClick(UserName->lineEdit());
    auto *nameLabel = new QLabel(QStringLiteral("用户名"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    form->addRow(nameLabel, UserName);
    PassWord = new QLineEdit(this);
    PassWord->setObjectName(QStringLiteral("PassWord"));
    PassWord->setEchoMode(QLineEdit::Password);
    PassWord->setMaxLength(users::kMaxPasswordLength);
    PassWord->setToolTip(settings.passwordHint);
    // The hint comes from the settings and may name the initial password: no language file holds it.
    language_files::keepOutOfLanguageFiles(PassWord);
    // The soft keyboard's return into the password field logs in as Enter does.
    enterFreeTextOnClick(PassWord, [this] { OkButtonClick(); });
    connect(PassWord, &QLineEdit::returnPressed, this, &TEntryFrm::OkButtonClick);
    auto *passwordLabel = new QLabel(QStringLiteral("密码"), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    form->addRow(passwordLabel, PassWord);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &TEntryFrm::OkButtonClick);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    form->addRow(buttons);
    adjustSize();
    placeUserForm(this);
}

void TEntryFrm::showEvent(QShowEvent *event)
{
    UserName->clear();
    if (forms().UserTabFrm != nullptr)
        forms().UserTabFrm->GetUserList(UserName);
    UserName->setCurrentIndex(-1);
    UserName->clearEditText();
    PassWord->clear();
    QDialog::showEvent(event);
    QTimer::singleShot(0, PassWord, [this] { PassWord->setFocus(); });
}

void TEntryFrm::OkButtonClick()
{
    // One connection for the whole login: its wait, name, password, level and rehash.
    const users::LoginResult login = users::checkLogin(userTable().keptOpen(), UserName->currentText(), PassWord->text(),
                                                       throttle_, users::LoginThrottle::Clock::now());
    if (!login.step.done) {
        showStep(this, login.step, [this](users::Field f) -> QWidget * {
            return f == users::Field::UserName ? UserName->lineEdit() : f == users::Field::Password ? PassWord : nullptr;
        });
        return;
    }
    if (forms().MainForm != nullptr)
        forms().MainForm->ShowLoggedIn();
    if (forms().UserTabFrm != nullptr)
        forms().UserTabFrm->setLoggedInUser(login.name, login.level);
    globals().currentAccessLevel = login.level;
    accept();
}

} // namespace orvex
