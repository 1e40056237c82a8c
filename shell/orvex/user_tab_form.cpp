/*
 * Builds a tabbed dialog for managing users and passes what is typed there to the users library. A
 * submit slot reads its page's fields, calls the rule with a fresh userTable(), and gives the
 * result to showStep, where fieldOf turns the field named by the rule into a widget. The logged-in
 * user is kept in the read-only Edit_M_username itself, the name as its text and the level as its
 * Tag property; setLoggedInUser writes both and loggedInUser reads them back. The password switch
 * works differently: it goes straight to the globals and the table.
 */
#include "shell/orvex/user_tab_form.h"

#include "platform/message_box.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_form_support.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvex {

namespace {

QLabel *namedLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A line edit made here gets the click-to-keyboard filter and a label named after it, such as
// AddNameLabel for AddName. The length limit also cuts text set from code, so a keyboard result
// cannot exceed it.
QLineEdit *field(QWidget *page, QFormLayout *form, const char *name, const QString &label, int maxLength,
                 QLineEdit::EchoMode echo)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setEchoMode(echo);
    form->addRow(namedLabel(page, QLatin1String(name) + QStringLiteral("Label"), label), edit);
    enterFreeTextOnClick(edit);
    return edit;
}

QPushButton *button(QWidget *page, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, page);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TUserTabFrm::TUserTabFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserTabFrm"));
    setProperty("formClass", QStringLiteral("TUserTabFrm"));
    setWindowTitle(QStringLiteral("用户管理"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    Edit_M_username = new QLineEdit(this);
    Edit_M_username->setObjectName(QStringLiteral("Edit_M_username"));
    Edit_M_username->setReadOnly(true);
    // Until the first login loggedInUser returns an empty name with level 0, so the level alone
    // does not tell that somebody is logged in.
    Edit_M_username->setProperty("Tag", 0);
    En_type = new QLineEdit(this);
    En_type->setObjectName(QStringLiteral("En_type"));
    En_type->setReadOnly(true);
    top->addRow(namedLabel(this, QStringLiteral("UserLabel"), QStringLiteral("当前用户")), Edit_M_username);
    top->addRow(namedLabel(this, QStringLiteral("LevelLabel"), QStringLiteral("用户级别")), En_type);
    layout->addLayout(top);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The English tab texts are longer than the Chinese the form is built with: the form widens
    // for them rather than cutting them.
    PageControl1->setElideMode(Qt::ElideNone);
    PageControl1->setUsesScrollButtons(false);
    // The page builders fill the member pointers that showEvent, fieldOf and the slots use without
    // a null check, so all four must run in the constructor.
    PageControl1->addTab(addPage(), QStringLiteral("新增用户"));
    PageControl1->addTab(passwordPage(), QStringLiteral("密码修改"));
    PageControl1->addTab(deletePage(), QStringLiteral("删除用户"));
    PageControl1->addTab(switchPage(), QStringLiteral("密码管理"));
    layout->addWidget(PageControl1);
    // placeUserForm centres by the current width, so the size has to be settled first.
    adjustSize();
    placeUserForm(this);
}

// The buttons on all pages share the object name CloseButton; a search by name has to start at the
// page to find the right one. Closing by reject hides the dialog, and the object can be shown
// again.
QPushButton *TUserTabFrm::closeButton(QWidget *page)
{
    QPushButton *close = button(page, "CloseButton", QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return close;
}

QWidget *TUserTabFrm::addPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *form = new QFormLayout(page);
    AddName = field(page, form, "AddName", QStringLiteral("用户名"), users::kMaxNameLength, QLineEdit::Normal);
    AddPassword = field(page, form, "AddPassword", QStringLiteral("密码"), users::kMaxPasswordLength, QLineEdit::Password);
    AddConfirm = field(page, form, "AddConfirm", QStringLiteral("确认密码"), users::kMaxPasswordLength, QLineEdit::Password);
    AddLevel = new QComboBox(page);
    AddLevel->setObjectName(QStringLiteral("AddLevel"));
    // The item index is the level number: AddSubmitClick sends currentIndex as the level and
    // showLevelName reads the text at that index, so the items must stay in level order without
    // gaps.
    for (int level = 0; level < users::kLevelCount; ++level)
        AddLevel->addItem(users::levelName(level));
    form->addRow(namedLabel(page, QStringLiteral("AddLevelLabel"), QStringLiteral("级别")), AddLevel);
    AddSubmit = button(page, "AddSubmit", QStringLiteral("提交"));
    connect(AddSubmit, &QPushButton::clicked, this, &TUserTabFrm::AddSubmitClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AddSubmit);
    buttons->addWidget(closeButton(page));
    form->addRow(buttons);
    return page;
}

QWidget *TUserTabFrm::passwordPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *form = new QFormLayout(page);
    OldPassword = field(page, form, "OldPassword", QStringLiteral("旧密码"), users::kMaxPasswordLength, QLineEdit::Password);
    NewPassword = field(page, form, "NewPassword", QStringLiteral("新密码"), users::kMaxPasswordLength, QLineEdit::Password);
    NewConfirm = field(page, form, "NewConfirm", QStringLiteral("确认新密码"), users::kMaxPasswordLength, QLineEdit::Password);
    EditSubmit = button(page, "EditSubmit", QStringLiteral("提交"));
    connect(EditSubmit, &QPushButton::clicked, this, &TUserTabFrm::EditSubmitClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(EditSubmit);
    buttons->addWidget(closeButton(page));
    form->addRow(buttons);
    return page;
}

QWidget *TUserTabFrm::deletePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *form = new QFormLayout(page);
    DeleteName = field(page, form, "DeleteName", QStringLiteral("用户名"), users::kMaxNameLength, QLineEdit::Normal);
    DeleteButton = button(page, "DeleteButton", QStringLiteral("删除"));
    connect(DeleteButton, &QPushButton::clicked, this, &TUserTabFrm::DeleteClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DeleteButton);
    buttons->addWidget(closeButton(page));
    form->addRow(buttons);
    return page;
}

QWidget *TUserTabFrm::switchPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto *form = new QFormLayout(page);
    PassManage = new QComboBox(page);
    PassManage->setObjectName(QStringLiteral("PassManage"));
    // Index 0 means off and 1 means on; showPasswordSwitch and PassManageChange both depend on
    // this order.
    PassManage->addItems({QStringLiteral("关闭"), QStringLiteral("启用")});
    // Only the operator's choice is stored; the shell's start value is shown without a write.
    connect(PassManage, &QComboBox::activated, this, &TUserTabFrm::PassManageChange);
    form->addRow(namedLabel(page, QStringLiteral("PassManageLabel"), QStringLiteral("密码管理")), PassManage);
    form->addRow(closeButton(page));
    return page;
}

void TUserTabFrm::showEvent(QShowEvent *event)
{
    // Names and passwords typed during the last showing must not reappear. The level and the
    // password switch are not cleared and keep their choice.
    for (QLineEdit *edit : {AddName, AddPassword, AddConfirm, OldPassword, NewPassword, NewConfirm, DeleteName})
        edit->clear();
    showLevelName();
    QDialog::showEvent(event);
}

void TUserTabFrm::GetUserList(QComboBox *box)
{
    // A failed query is wrapped as a step that has only a data error, to reuse showStep's error
    // box. That branch returns before it asks for a field, so the null lambda is never called.
    const auto names = userTable().GetUserList();
    if (!names) {
        showStep(this, users::StepResult{std::nullopt, names.error(), false}, [](users::Field) { return nullptr; });
        return;
    }
    // Names are appended to what the box already holds; a caller that wants only these names has
    // to clear it first.
    box->addItems(*names);
}

void TUserTabFrm::setLoggedInUser(const QString &name, uint8_t level)
{
    // Name and Tag are both set before showLevelName, which reads them to fill En_type.
    Edit_M_username->setText(name);
    Edit_M_username->setProperty("Tag", int{level});
    showLevelName();
}

// The level list holds the names in the interface language of the moment, so the logged-in
// user's level is named from it, again at each showing after a change of language.
void TUserTabFrm::showLevelName()
{
    // Before the first login there is no level to name, and Tag's starting 0 must not show as one.
    if (Edit_M_username->text().isEmpty())
        return;
    const int level = Edit_M_username->property("Tag").toInt();
    // A level without an item, negative or at least AddLevel->count(), is named by
    // users::levelName instead.
    En_type->setText(level >= 0 && level < AddLevel->count() ? AddLevel->itemText(level) : users::levelName(level));
}

users::LoggedInUser TUserTabFrm::loggedInUser() const
{
    return {Edit_M_username->text(), Edit_M_username->property("Tag").toInt()};
}

void TUserTabFrm::showPasswordSwitch(bool on)
{
    // setCurrentIndex does not emit activated, the signal PassManageChange is connected to, so
    // nothing is written back here.
    PassManage->setCurrentIndex(on ? 1 : 0);
}

// A null result, as for Field::None, makes showStep leave the focus alone. A new enumerator needs
// a case here, or its notice will move no focus.
QWidget *TUserTabFrm::fieldOf(users::Field f) const
{
    switch (f) {
    case users::Field::UserName:
        return AddName;
    case users::Field::Password:
        return AddPassword;
    case users::Field::Confirm:
        return AddConfirm;
    case users::Field::Level:
        return AddLevel;
    case users::Field::OldPassword:
        return OldPassword;
    case users::Field::NewPassword:
        return NewPassword;
    case users::Field::NewConfirm:
        return NewConfirm;
    case users::Field::DeleteName:
        return DeleteName;
    case users::Field::None:
        break;
    }
    return nullptr;
}

void TUserTabFrm::AddSubmitClick()
{
    // The entries are passed on as typed, and they stay in the fields whatever the result, so a
    // refused one can be corrected; the next showing clears them.
    const users::NewUser user{AddName->text(), AddPassword->text(), AddConfirm->text(), AddLevel->currentIndex()};
    showStep(this, users::addUser(userTable(), loggedInUser(), user), [this](users::Field f) { return fieldOf(f); });
}

void TUserTabFrm::EditSubmitClick()
{
    // The page has no name field: the change goes to the user returned by loggedInUser.
    const users::PasswordChange change{OldPassword->text(), NewPassword->text(), NewConfirm->text()};
    showStep(this, users::changePassword(userTable(), loggedInUser(), change), [this](users::Field f) { return fieldOf(f); });
}

void TUserTabFrm::DeleteClick()
{
    auto focus = [this](users::Field f) { return fieldOf(f); };
    // The check runs before the question, so the operator is not asked to confirm a deletion the
    // rules refuse. deleteUser is not told who is logged in, so the rules that depend on that user
    // can only be applied here.
    const users::StepResult checked = users::checkDelete(userTable(), loggedInUser(), DeleteName->text());
    if (!checked.done) {
        showStep(this, checked, focus);
        return;
    }
    if (!platform::askYesNo(this, uiText(QStringLiteral("提示"), QStringLiteral("Hint")),
                            uiText(QStringLiteral("删除的用户不能被回复，是否删除 ？"),
                                   QStringLiteral("Delete the user cannot reply, delete?"))))
        return;
    showStep(this, users::deleteUser(userTable(), DeleteName->text()), focus);
}

void TUserTabFrm::PassManageChange(int index)
{
    // The global takes effect in the running program at once; the table keeps the choice for the
    // next start.
    globals().passwordManagementOn = index == 1;
    userTable().PassManageChange(index);
}

} // namespace orvex
