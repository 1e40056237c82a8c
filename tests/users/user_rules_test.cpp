// The login and user-management steps: which check refuses first, what it says, and what the
// table holds afterwards.
#include "platform/access_database.h"
#include "records/users/user_rules.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace users {
namespace {

class UserRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + "/UseData.mdb";
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        ASSERT_TRUE(db);
        QSqlQuery query(db->database());
        // Clear-text rows, as an earlier installation left them.
        ASSERT_TRUE(query.exec("INSERT INTO UserT (pName, pPassword, pLevel) VALUES ('super', 'root', 5), "
                               "('sys', 'two', 2), ('mgr', 'one', 1), ('mid', 'three', 3), "
                               "('dup', 'd', 4), ('dup', 'd', 4)"));
    }

    UserTable table() const { return UserTable(path_); }

    QTemporaryDir dir_;
    QString path_;
};

// The English text of the refusal, or "" when the step went through without a box.
QString said(const StepResult &step)
{
    return step.notice ? step.notice->english : QString();
}

TEST_F(UserRules, LoginChecksInOrder)
{
    struct Case {
        const char *name;
        QString user;
        QString password;
        QString message;
        Field focus;
    };
    const Case cases[] = {
        {"empty name first", "", "", "The username is empty!", Field::UserName},
        {"then empty password", "super", "", "The password is empty!", Field::Password},
        {"unknown name", "nobody", "root", "Wrong username!", Field::UserName},
        {"trailing blank fails though the trimmed name exists", "super ", "root", "Wrong username!", Field::UserName},
        {"a name of two rows cannot log in", "dup", "d", "Wrong username!", Field::UserName},
        {"wrong password", "super", "toor", "Password error!", Field::Password},
    };
    for (const Case &c : cases) {
        const LoginResult r = checkLogin(table(), c.user, c.password);
        EXPECT_FALSE(r.step.done) << c.name;
        ASSERT_TRUE(r.step.notice) << c.name;
        EXPECT_EQ(r.step.notice->english, c.message) << c.name;
        EXPECT_EQ(r.step.notice->focus, c.focus) << c.name;
        EXPECT_EQ(r.step.notice->caption, Caption::WarningChineseOnly) << c.name;
    }
    const LoginResult ok = checkLogin(table(), "mid", " three ");
    EXPECT_TRUE(ok.step.done) << "the password is trimmed";
    EXPECT_FALSE(ok.step.notice);
    EXPECT_EQ(ok.name, "mid");
    EXPECT_EQ(ok.level, 3);
    EXPECT_EQ(levelName(ok.level), "中级");
}

TEST_F(UserRules, AddUserUpToOwnLevel)
{
    struct Case {
        const char *name;
        NewUser user;
        QString message;
    };
    const Case cases[] = {
        {"empty name", {"", "p", "p", 0}, "The username is empty!"},
        {"empty password", {"n", "", "p", 0}, "The user password is empty!"},
        {"empty confirmation", {"n", "p", "", 0}, "Confirm that the password is empty!"},
        {"level above own before the passwords", {"n", "p", "q", 4}, "Can not add more than the level of users!"},
        {"passwords differ", {"n", "p", "q", 3}, "Two different passwords!"},
        {"existing name", {"sys", "p", "p", 0}, "The username has already existed, please reenter it!"},
        {"own level", {"n3", "p", " p ", 3}, "Add success!"},
        {"level 0", {"n0", "p", "p", 0}, "Add success!"},
    };
    const LoggedInUser level3{"mid", 3};
    for (const Case &c : cases)
        EXPECT_EQ(said(addUser(table(), level3, c.user)), c.message) << c.name;
    EXPECT_TRUE(checkLogin(table(), "n3", "p").step.done) << "stored from the trimmed confirmation";
    EXPECT_EQ(checkLogin(table(), "n3", "p").level, 3);
}

TEST_F(UserRules, ChangePasswordOfClearTextUser)
{
    const LoggedInUser sys{"sys", 2};
    struct Case {
        const char *name;
        LoggedInUser user;
        PasswordChange change;
        QString message;
    };
    const Case cases[] = {
        {"nobody shown", {"", 0}, {"two", "n", "n"}, "The username is empty!"},
        {"empty old", sys, {"", "n", "n"}, "The old password is empty!"},
        {"empty new", sys, {"two", "", "n"}, "The new password is empty!"},
        {"empty confirmation", sys, {"two", "n", ""}, "Confirm that the new password is empty!"},
        {"new and confirmation differ", sys, {"two", "n", "m"}, "Two different password!"},
        {"wrong old", sys, {"owt", "n", "n"}, "Incorrect username or password, please reenter it!"},
        {"clear-text old accepted", sys, {" two", "new", "new "}, "Modify Password successfully"},
        {"the old one no longer", sys, {"two", "x", "x"}, "Incorrect username or password, please reenter it!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(said(changePassword(table(), c.user, c.change)), c.message) << c.name;
    EXPECT_TRUE(checkLogin(table(), "sys", "new").step.done);
    EXPECT_FALSE(checkLogin(table(), "sys", "two").step.done);
}

TEST_F(UserRules, DeleteNeedsLevelTwoAndAnotherSingleUser)
{
    struct Case {
        const char *name;
        LoggedInUser user;
        QString target;
        QString message;
        bool mayAsk;
    };
    const Case cases[] = {
        {"level 1 may not delete", {"mgr", 1}, "mid", "You are not a super user can not use delete function!", false},
        {"level check before the name", {"mgr", 1}, "", "You are not a super user can not use delete function!", false},
        {"empty name", {"sys", 2}, "", "The username is empty!", false},
        {"not oneself", {"sys", 2}, " sys ", "Cannot delete your own!", false},
        {"unknown name", {"sys", 2}, "ghost", "Without this user name!", false},
        {"two rows of one name", {"super", 5}, "dup", "Without this user name!", false},
        {"level 2 may delete", {"sys", 2}, "mid ", "", true},
    };
    for (const Case &c : cases) {
        const StepResult r = checkDelete(table(), c.user, c.target);
        EXPECT_EQ(said(r), c.message) << c.name;
        EXPECT_EQ(r.done, c.mayAsk) << c.name;
    }
    EXPECT_EQ(said(deleteUser(table(), "mid ")), "Delete success!");
    EXPECT_EQ(said(checkLogin(table(), "mid", "three").step), "Wrong username!");
}

TEST(UserRulesUnopened, ChecksEndWithTheDataError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UserTable table(dir.path());
    const LoginResult login = checkLogin(table, "a", "b");
    EXPECT_FALSE(login.step.done);
    EXPECT_FALSE(login.step.notice);
    EXPECT_TRUE(login.step.dataError);
    EXPECT_TRUE(addUser(table, {"a", 5}, {"n", "p", "p", 0}).dataError);
    EXPECT_EQ(said(deleteUser(table, "n")), "Delete failed!");
    EXPECT_TRUE(changePassword(table, {"a", 5}, {"o", "n", "n"}).dataError);
}

TEST(AccessLevels, LogoutAndRanking)
{
    struct Case {
        const char *name;
        uint8_t level;
        bool passwordManagementOn;
        uint8_t afterLogout;
    };
    const Case cases[] = {
        {"switch on returns to nobody", 3, true, 255},
        {"switch off keeps the last login", 3, false, 3},
        {"switch off keeps level 0 of the start", 0, false, 0},
        {"nobody stays nobody", 255, true, 255},
    };
    for (const Case &c : cases)
        EXPECT_EQ(levelAfterLogout(c.level, c.passwordManagementOn), c.afterLogout) << c.name;
    EXPECT_FALSE(ranksAsNobody(0));
    EXPECT_FALSE(ranksAsNobody(127));
    EXPECT_TRUE(ranksAsNobody(128));
    EXPECT_TRUE(ranksAsNobody(255));
    EXPECT_EQ(levelName(0), "普通");
    EXPECT_EQ(levelName(5), "超级");
    EXPECT_EQ(levelName(6), "");
}

} // namespace
} // namespace users
