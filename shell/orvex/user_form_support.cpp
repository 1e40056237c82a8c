/*
 * Gives the login and user-management dialogs their common behaviour: a rule's result becomes a
 * box and a focus move, a click into a field opens the text keyboard, and the user database is
 * handed out ready to use. The database is made on a background thread whose future sits in one
 * function-local static. openUserData and userTable both take their path from userDataPath, which
 * waits for that future, so neither can run ahead of the making.
 */
#include "shell/orvex/user_form_support.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <expected>
#include <future>

namespace orvex {

namespace {

QString captionOf(users::Caption caption)
{
    switch (caption) {
    case users::Caption::WarningChineseOnly:
        return QStringLiteral("警告");
    case users::Caption::Warning:
        return uiText(QStringLiteral("警告"), QStringLiteral("Warning"));
    case users::Caption::Hint:
        return uiText(QStringLiteral("提示"), QStringLiteral("Hint"));
    }
    // Reached only by a value outside the cases above; with no default label the compiler can warn
    // when an enumerator is added and not handled.
    return QString();
}

platform::MsgIcon iconOf(users::Icon icon)
{
    switch (icon) {
    case users::Icon::Information:
        return platform::MsgIcon::Information;
    case users::Icon::Warning:
        return platform::MsgIcon::Warning;
    case users::Icon::Error:
        return platform::MsgIcon::Error;
    }
    return platform::MsgIcon::None;
}

// The field is the filter's QObject parent, so Qt deletes the filter together with the field and
// field_ stays valid for as long as the filter can be called.
class FreeTextClick final : public QObject {
public:
    FreeTextClick(QLineEdit *field, std::function<void()> done) : QObject(field), field_(field), done_(std::move(done)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press still reaches the line edit, which takes the focus as usual; only the release
        // opens the keyboard, and returning true then keeps it from the field.
        if (watched != field_ || event->type() != QEvent::MouseButtonRelease)
            return false;
        const OrvexForms &f = forms();
        if (f.MainForm == nullptr || f.TextKeyFrm == nullptr || !f.MainForm->softKeyChecked())
            return false;
        // A password field is typed masked: stars on the keyboard and no key spoken.
        const auto echo = field_->echoMode() == QLineEdit::Normal ? TTextKeyFrm::Echo::Plain : TTextKeyFrm::Echo::Masked;
        // setText emits no editingFinished, so a caller that must react to the new text has to
        // pass done.
        field_->setText(f.TextKeyFrm->EditFreeText(field_->text(), echo));
        field_->selectAll();
        if (done_)
            done_();
        return true;
    }

private:
    QLineEdit *field_;
    std::function<void()> done_;
};

} // namespace

users::UserSettings userSettings()
{
    return users::readUserSettings(platform::IniFile(orvexIniPath()));
}

namespace {

QString userDataFile()
{
    return platform::programFolder() + QStringLiteral("RunDat/UseData.mdb");
}

std::future<std::expected<void, users::DataError>> &userDataMaking()
{
    // A default-constructed future is not valid, which is how awaitUserData knows that nothing is
    // pending.
    static std::future<std::expected<void, users::DataError>> making;
    return making;
}

} // namespace

void startMakingUserData()
{
    // An earlier making is collected first; assigning over its future would wait for it just the
    // same but lose its error.
    awaitUserData();
    const users::UserTable table(userDataFile(), uiLanguage(), users::userDatabaseSchema(userSettings()));
    userDataMaking() = std::async(std::launch::async, [table] { return table.ensureDatabase(); });
}

void awaitUserData()
{
    auto &making = userDataMaking();
    if (!making.valid())
        return;
    // get() leaves the future invalid, so later calls return above and a failure is reported a
    // single time.
    if (const auto made = making.get(); !made)
        addRecentEvent(uiText(QStringLiteral("用户数据库打开失败: "), QStringLiteral("User database failed to open: ")) +
                       made.error());
}

QString userDataPath()
{
    awaitUserData();
    return userDataFile();
}

std::unique_ptr<platform::AccessDatabase> openUserData(QString *error)
{
    QString unused;
    return platform::AccessDatabase::open(userDataPath(), platform::userDataSchema(), uiLanguage(), error ? error : &unused);
}

users::UserTable userTable()
{
    return users::UserTable(userDataPath(), uiLanguage(), users::userDatabaseSchema(userSettings()));
}

void showStep(QWidget *parent, const users::StepResult &step, const std::function<QWidget *(users::Field)> &focusOf)
{
    // A data error comes before a notice and leaves the focus where it is; a step with neither
    // shows nothing.
    if (step.dataError) {
        platform::showMessage(parent, QStringLiteral("Orvex"), *step.dataError, platform::MsgIcon::Error);
        return;
    }
    if (!step.notice)
        return;
    const users::Notice &notice = *step.notice;
    platform::showMessage(parent, captionOf(notice.caption), uiText(notice.chinese, notice.english), iconOf(notice.icon));
    QWidget *field = focusOf(notice.focus);
    if (field == nullptr)
        return;
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field); edit != nullptr && notice.selectField)
        edit->selectAll();
}

void enterFreeTextOnClick(QLineEdit *field, std::function<void()> done)
{
    field->installEventFilter(new FreeTextClick(field, std::move(done)));
}

bool requireLogin(QWidget *parent)
{
    if (!users::ranksAsNobody(globals().currentAccessLevel))
        return true;
    platform::showMessage(parent, uiText(QStringLiteral("提示"), QStringLiteral("Hint")),
                          uiText(QStringLiteral("管理员未成功登录,不能操作 ！"),
                                 QStringLiteral("The administrator has not logged in, can not operate!")),
                          platform::MsgIcon::Error);
    return false;
}

void placeUserForm(QWidget *form)
{
    // On a screen 1920 pixels wide, a form of 600 goes to x = (1920 - 600) / 2 = 660. Without a
    // screen the form stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move((screen->geometry().width() - form->width()) / 2, 118);
}

} // namespace orvex
