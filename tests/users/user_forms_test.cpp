// The login dialog and the user form over a UseData.mdb in a temporary program folder: what a
// login sets, the boxes a refusal shows, deleting with its confirmation and the stored switch.
#include "platform/access_database.h"
#include "platform/machine_root.h"
#include "records/users/user_table.h"
#include "shell/orvex/entry_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_tab_form.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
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
        const users::UserTable table(database());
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

    entry.UserName->setEditText("mid ");
    entry.PassWord->setText("three");
    entry.OkButton->click();
    EXPECT_TRUE(entry.isVisible()) << "a refusal keeps the dialog open";
    EXPECT_EQ(globals().currentAccessLevel, 255);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(), "caption=警告 | text=Wrong username! | buttons=Ok | answer=Ok");

    entry.UserName->setEditText("mid");
    entry.PassWord->setText("three");
    entry.OkButton->click();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(globals().currentAccessLevel, 3);
    EXPECT_EQ(userTab_.Edit_M_username->text(), "mid");
    EXPECT_EQ(userTab_.En_type->text(), "中级");
    EXPECT_EQ(boxes().size(), 1) << "a login shows no box";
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
    EXPECT_FALSE(users::UserTable(database()).CheckUserName("mid").value());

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
