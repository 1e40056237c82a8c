// The login dialog and the user form over a UseData.mdb in a temporary program folder: what a
// login sets, the boxes a refusal shows, deleting with its confirmation and the stored switch.
#include "platform/access_database.h"
#include "platform/machine_root.h"
#include "records/users/user_rules.h"
#include "records/users/user_table.h"
#include "shell/orvex/entry_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/user_tab_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvex {
namespace {

class UserForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", log().toUtf8());
        globals().chineseUI = false;
        globals().currentAccessLevel = 255;
        globals().passwordManagementOn = true;
        const users::UserTable table(database(), platform::Language::English);
        ASSERT_TRUE(table.AddUser("mid", "three", 3));
        ASSERT_TRUE(table.AddUser("sys", "two", 2));
        forms().UserTabFrm = &userTab_;
    }
    void TearDown() override
    {
        forms().UserTabFrm = nullptr;
        qunsetenv("ZEMLOR_MESSAGE_LOG");
        qunsetenv("ZEMLOR_ROOT");
    }

    static QString database() { return platform::programFolder() + "RunDat/UseData.mdb"; }
    QString log() const { return root_.path() + "/messages.log"; }
    QStringList boxes() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir root_;
    TUserTabFrm userTab_;
};

TEST_F(UserForms, LoginSetsLevelAndUserAndRefusalsWarn)
{
    TEntryFrm entry(users::UserSettings{});
    EXPECT_EQ(entry.PassWord->toolTip(), "初始密码:58361927");
    entry.show();
    ASSERT_EQ(entry.UserName->count(), 2);
    EXPECT_EQ(entry.UserName->itemText(0), "mid");
    // The placeholder is a hint: a login without a chosen name has an empty name.
    EXPECT_EQ(entry.UserName->lineEdit()->placeholderText(), "请选择");
    EXPECT_EQ(entry.UserName->currentText(), "");
    entry.PassWord->setText("three");
    entry.OkButton->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(), "caption=警告 | text=The username is empty! | buttons=Ok | answer=Ok");

    entry.UserName->setEditText("mid");
    entry.PassWord->setText("thre");
    entry.OkButton->click();
    EXPECT_TRUE(entry.isVisible()) << "a refusal keeps the dialog open";
    EXPECT_EQ(globals().currentAccessLevel, 255);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].toStdString(), "caption=警告 | text=Password error! | buttons=Ok | answer=Ok");

    // A name picked with a blank behind it is the same user.
    entry.UserName->setEditText("mid ");
    entry.PassWord->setText("three");
    entry.OkButton->click();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(globals().currentAccessLevel, 3);
    EXPECT_EQ(userTab_.Edit_M_username->text(), "mid");
    EXPECT_EQ(userTab_.En_type->text(), "中级");
    EXPECT_EQ(boxes().size(), 2) << "a login shows no box";
}

// A new installation: the super user the database is made with logs in, adds a level-3 user,
// who then logs in and cannot add a user above level 3.
TEST(FreshInstallation, SeededSuperUserLogsInAndAddsUsers)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + "/messages.log").toUtf8());
    globals().chineseUI = false;
    globals().currentAccessLevel = 255;
    TUserTabFrm userTab;
    forms().UserTabFrm = &userTab;
    TEntryFrm entry(users::UserSettings{});
    entry.show();
    ASSERT_EQ(entry.UserName->count(), 1);
    entry.UserName->setCurrentIndex(0);
    EXPECT_EQ(entry.UserName->currentText(), "admin");
    entry.PassWord->setText("58361927");
    entry.OkButton->click();
    EXPECT_EQ(globals().currentAccessLevel, 5);

    userTab.show();
    userTab.AddName->setText("op3");
    userTab.AddPassword->setText("pw3");
    userTab.AddConfirm->setText("pw3");
    userTab.AddLevel->setCurrentIndex(3);
    userTab.AddSubmit->click();
    userTab.hide();

    entry.show();
    entry.UserName->setEditText("op3");
    entry.PassWord->setText("pw3");
    entry.OkButton->click();
    EXPECT_EQ(globals().currentAccessLevel, 3);
    EXPECT_EQ(userTab.loggedInUser().name, "op3");
    userTab.show();
    userTab.AddName->setText("op4");
    userTab.AddPassword->setText("pw4");
    userTab.AddConfirm->setText("pw4");
    userTab.AddLevel->setCurrentIndex(4);
    userTab.AddSubmit->click();

    QFile log(root.path() + "/messages.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList shown = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("text=Add success!")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("text=Can not add more than the level of users!")) << shown[1].toStdString();
    EXPECT_FALSE(userTable().NameInUse("op4").value());
    forms().UserTabFrm = nullptr;
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    qunsetenv("ZEMLOR_ROOT");
}

TEST_F(UserForms, DeleteAsksThenDeletesAndSwitchIsStored)
{
    userTab_.setLoggedInUser("sys", 2);
    userTab_.show();
    userTab_.DeleteName->setText("mid");
    userTab_.DeleteButton->click();
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("caption=Hint | text=Delete the user cannot reply, delete? | buttons=Yes/No"));
    EXPECT_TRUE(shown[1].startsWith("caption=Hint | text=Delete success!"));
    EXPECT_FALSE(users::UserTable(database(), platform::Language::English).CheckUserName("mid").value());

    userTab_.showPasswordSwitch(true);
    EXPECT_EQ(userTab_.PassManage->currentIndex(), 1);
    emit userTab_.PassManage->activated(0);
    EXPECT_FALSE(globals().passwordManagementOn);
    auto db = platform::AccessDatabase::open(database(), platform::userDataSchema());
    QSqlQuery query(db->database());
    ASSERT_TRUE(query.exec("SELECT Fun FROM PassUN WHERE FunID = '1'") && query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
}

} // namespace
} // namespace orvex

namespace orvex {
namespace {

// True when the text fits the widget's text area whole.
bool fitsWhole(const QWidget *widget, int available, const QString &text)
{
    return QFontMetrics(widget->font()).horizontalAdvance(text) <= available;
}

// The forms are built in Chinese and the English language file puts in longer texts: they widen
// for them, and the level of the logged-in user is named in the language of the moment.
TEST_F(UserForms, EnglishTextsShowWholeAndTheLevelFollowsTheLanguage)
{
    TEntryFrm entry(users::UserSettings{});
    QLineEdit *nameEdit = entry.UserName->lineEdit();
    nameEdit->setPlaceholderText("Please choose");
    entry.show();
    QCoreApplication::processEvents();
    // The line edit keeps a margin of a few pixels on each side of its text.
    EXPECT_TRUE(fitsWhole(nameEdit, nameEdit->contentsRect().width() - 8, "Please choose"))
        << "the edit is " << nameEdit->contentsRect().width() << " pixels wide";

    const QStringList english = {"Add User", "Change Password", "Delete User", "Password Management"};
    for (int i = 0; i < english.size(); ++i)
        userTab_.PageControl1->setTabText(i, english[i]);
    userTab_.show();
    QCoreApplication::processEvents();
    QTabBar *tabs = userTab_.PageControl1->tabBar();
    for (int i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].toStdString());
        EXPECT_TRUE(fitsWhole(tabs, tabs->tabRect(i).width(), english[i]));
        EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << "the tab lies inside the form";
    }

    const QStringList englishLevels = {"Ordinary", "Manager", "System", "Intermediate", "Senior", "Super"};
    for (int level = 0; level < englishLevels.size(); ++level)
        userTab_.AddLevel->setItemText(level, englishLevels[level]);
    userTab_.setLoggedInUser("mid", 5);
    EXPECT_EQ(userTab_.En_type->text(), "Super");
    // Back in Chinese, the next showing names the level in Chinese.
    userTab_.hide();
    for (int level = 0; level < englishLevels.size(); ++level)
        userTab_.AddLevel->setItemText(level, users::levelName(level));
    userTab_.show();
    EXPECT_EQ(userTab_.En_type->text(), "超级");
}

} // namespace
} // namespace orvex
