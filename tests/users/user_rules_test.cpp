// The login and user-management steps: which check refuses first, what it says, and what the
// table holds afterwards.
#include "platform/access_database.h"
#include "records/users/name_key.h"
#include "records/users/password_hash.h"
#include "records/users/user_rules.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace users {
namespace {

using platform::Language;

// Runs the login, add, change and delete steps against a real user database in a temporary folder,
// made anew for each test. A step returns a StepResult with a done flag and perhaps a notice, and
// the tests compare the notice's English text and then look at the table again. Failed logins
// leave their count and wait both in a LoginThrottles object and in the database, so login()
// clears the stored waits while expectLogins lets them build up. Time is passed in as a steady
// moment and a wall-clock moment, so waits of minutes are tested without sleeping.
class UserRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + "/UseData.mdb";
        // The folder is new, so this open has to make the database with its UserT table before the
        // insert below can work.
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        ASSERT_TRUE(db);
        QSqlQuery query(db->database());
        // Clear-text rows, as an earlier installation left them.
        ASSERT_TRUE(query.exec("INSERT INTO UserT (pName, pPassword, pLevel) VALUES ('super', 'root', 5), "
                               "('sys', 'two', 2), ('mgr', 'one', 1), ('mid', 'three', 3), "
                               "('dup', 'd', 4), ('dup', 'd', 4)"));
    }

    UserTable table() const { return UserTable(path_, Language::English); }
    // One attempt with no wait before it, so that the cases do not wait for each other.
    LoginResult login(const QString &name, const QString &password) const
    {
        // A new LoginThrottles is not enough, because checkLogin also reads the waits kept in the
        // table. Both have to go before the check: the one shared by made-up names here, and the
        // one of this name, found through its key, on the next line.
        EXPECT_TRUE(table().writeLoginWait({}));
        EXPECT_TRUE(table().writeLoginWait({}, users::loginWaitIdOf(users::userNameKey(name))));
        LoginThrottles throttle;
        return checkLogin(table(), name, password, throttle, LoginThrottle::Clock::now());
    }
    // Reads the password column over a connection of its own, so it shows what was really written.
    // The name must match the row exactly, and a missing row or a failed query gives an empty
    // string.
    QString stored(const QString &name) const
    {
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        QSqlQuery query(db->database());
        query.prepare("SELECT pPassword FROM UserT WHERE pName = ?");
        query.addBindValue(name);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    // One login attempt of a sequence, at its moment after the sequence's start.
    struct LoginStep {
        const char *name;
        std::chrono::milliseconds at;
        QString user;
        QString password;
        QString message;   // "" for a login
        std::chrono::milliseconds wallBehind{0};   // how far the wall clock has been set back
        bool startedAgain = false;                 // the program started again before this attempt
    };
    void expectLogins(std::span<const LoginStep> steps, LoginThrottles &throttle, LoginThrottle::Clock::time_point start,
                      qint64 wallStart) const;

    QTemporaryDir dir_;
    QString path_;
};

// The English text of the refusal, or "" when the step went through without a box.
QString said(const StepResult &step)
{
    // A step that ends in a data error has no notice either, so "" alone does not prove success; a
    // caller that cares checks done or dataError too.
    return step.notice ? step.notice->english : QString();
}

void UserRules::expectLogins(std::span<const LoginStep> steps, LoginThrottles &throttle, LoginThrottle::Clock::time_point start,
                             qint64 wallStart) const
{
    for (const LoginStep &s : steps) {
        // A new object forgets what was counted in memory, so the attempt can know of earlier
        // failures just from the table, as after a real start.
        if (s.startedAgain)
            throttle = LoginThrottles();
        // Only the wall clock is set back, the steady moment start + at keeps running. With at =
        // 30500 ms and an hour behind, wall is wallStart + 30500 - 3600000, while the steady clock
        // stands 30.5 s after the start.
        const qint64 wall = wallStart + s.at.count() - s.wallBehind.count();
        const LoginResult r = checkLogin(table(), s.user, s.password, throttle, start + s.at, wall);
        EXPECT_EQ(said(r.step), s.message) << s.name;
        EXPECT_EQ(r.step.done, s.message.isEmpty()) << s.name;
    }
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
    // The inputs are chosen so that two checks could refuse, which shows their order: with name
    // and password both empty the name is reported. A name of blanks counts as empty because it is
    // trimmed first. The password "d" fits both "dup" rows, yet the login is refused since the
    // name does not lead to a single row.
    const Case cases[] = {
        {"empty name first", "", "", "The username is empty!", Field::UserName},
        {"then empty password", "super", "", "The password is empty!", Field::Password},
        {"unknown name", "nobody", "root", "Wrong username!", Field::UserName},
        {"blanks alone are no name", "  ", "root", "The username is empty!", Field::UserName},
        {"a name of two rows cannot log in", "dup", "d", "Wrong username!", Field::UserName},
        {"wrong password", "super", "toor", "Password error!", Field::Password},
        {"a password is kept as typed, blanks and all", "mid", "three ", "Password error!", Field::Password},
    };
    for (const Case &c : cases) {
        const LoginResult r = login(c.user, c.password);
        EXPECT_FALSE(r.step.done) << c.name;
        ASSERT_TRUE(r.step.notice) << c.name;
        EXPECT_EQ(r.step.notice->english, c.message) << c.name;
        EXPECT_EQ(r.step.notice->focus, c.focus) << c.name;
        EXPECT_EQ(r.step.notice->caption, Caption::WarningChineseOnly) << c.name;
    }
    const LoginResult ok = login(" mid ", "three");
    EXPECT_TRUE(ok.step.done) << "the name is trimmed";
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
    // The cases share one table and run in order. Level 4 with differing passwords reports the
    // level, so that check comes before the comparison. "n3" is refused once for differing
    // passwords and added later, which would fail as an existing name if the refusal had left a
    // row behind. A user may give a level up to and including their own, here 3.
    const Case cases[] = {
        {"empty name", {"", "p", "p", 0}, "The username is empty!"},
        {"empty password", {"n", "", "p", 0}, "The user password is empty!"},
        {"empty confirmation", {"n", "p", "", 0}, "Confirm that the password is empty!"},
        {"level above own before the passwords", {"n", "p", "q", 4}, "Can not add more than the level of users!"},
        {"passwords differ", {"n", "p", "q", 3}, "Two different passwords!"},
        {"existing name", {"sys", "p", "p", 0}, "The username has already existed, please reenter it!"},
        {"existing name with a trailing blank", {"sys ", "p", "p", 0},
         "The username has already existed, please reenter it!"},
        {"existing name of two rows", {" dup", "p", "p", 0}, "The username has already existed, please reenter it!"},
        {"passwords that differ in a blank", {"n3", "p", " p ", 3}, "Two different passwords!"},
        {"a name of blanks", {"   ", "p", "p", 0}, "The username is empty!"},
        {"a name of an ideographic space", {QString::fromUtf8("\xE3\x80\x80"), "p", "p", 0}, "The username is empty!"},
        {"a name of characters that show nothing", {QString::fromUtf8("\xE2\x80\x8B\xE2\x80\x8D"), "p", "p", 0},
         "The username is empty!"},
        {"own level", {"n3", "p ", "p ", 3}, "Add success!"},
        {"level 0", {"n0", "p", "p", 0}, "Add success!"},
    };
    const LoggedInUser level3{"mid", 3};
    for (const Case &c : cases)
        EXPECT_EQ(said(addUser(table(), level3, c.user)), c.message) << c.name;
    EXPECT_TRUE(login("n3", "p ").step.done) << "stored exactly as typed";
    EXPECT_EQ(login("n3", "p ").level, 3);
    EXPECT_FALSE(login("n3", "p").step.done) << "the blank is part of the password";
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
    // Eight refusals come before the one change that goes through, and that one still gives "two"
    // as the old password, so none of the refusals may have written anything. The last case then
    // shows that "two" has stopped working. Blanks count in the old, the new and the confirming
    // password alike.
    const Case cases[] = {
        {"nobody shown", {"", 0}, {"two", "n", "n"}, "The username is empty!"},
        {"empty old", sys, {"", "n", "n"}, "The old password is empty!"},
        {"empty new", sys, {"two", "", "n"}, "The new password is empty!"},
        {"empty confirmation", sys, {"two", "n", ""}, "Confirm that the new password is empty!"},
        {"new and confirmation differ", sys, {"two", "n", "m"}, "Two different password!"},
        {"wrong old", sys, {"owt", "n", "n"}, "Incorrect username or password, please reenter it!"},
        {"an old one with a blank is another", sys, {" two", "new ", "new "}, "Incorrect username or password, please reenter it!"},
        {"new and confirmation differ in a blank", sys, {"two", "new", "new "}, "Two different password!"},
        {"clear-text old accepted", sys, {"two", "new ", "new "}, "Modify Password successfully"},
        {"the old one no longer", sys, {"two", "x", "x"}, "Incorrect username or password, please reenter it!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(said(changePassword(table(), c.user, c.change)), c.message) << c.name;
    EXPECT_TRUE(login("sys", "new ").step.done);
    EXPECT_FALSE(login("sys", "new").step.done) << "the blank is part of the password";
    EXPECT_FALSE(login("sys", "two").step.done);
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
    // The level 1 cases are refused for their level even with an empty target, so that check runs
    // first. " sys " is trimmed before it is compared with the user's own name. "dup" may be
    // deleted although it cannot log in; otherwise its two rows could not be removed through these
    // steps.
    const Case cases[] = {
        {"level 1 may not delete", {"mgr", 1}, "mid", "You are not a super user can not use delete function!", false},
        {"level check before the name", {"mgr", 1}, "", "You are not a super user can not use delete function!", false},
        {"empty name", {"sys", 2}, "", "The username is empty!", false},
        {"not oneself", {"sys", 2}, " sys ", "Cannot delete your own!", false},
        {"unknown name", {"sys", 2}, "ghost", "Without this user name!", false},
        {"two rows an earlier installation left", {"super", 5}, "dup", "", true},
        {"level 2 may delete", {"sys", 2}, "mid ", "", true},
    };
    for (const Case &c : cases) {
        // checkDelete changes nothing: done with no notice means that the user may now be asked to
        // confirm, and deleteUser below does the deleting.
        const StepResult r = checkDelete(table(), c.user, c.target);
        EXPECT_EQ(said(r), c.message) << c.name;
        EXPECT_EQ(r.done, c.mayAsk) << c.name;
    }
    EXPECT_EQ(said(deleteUser(table(), "mid ")), "Delete success!");
    EXPECT_EQ(said(login("mid", "three").step), "Wrong username!");
}

// A level-1 user adding "super " once made a second "super" row: the super user was locked out
// and could not be deleted. Now the name is taken, and the super user logs in as before.
TEST_F(UserRules, TrailingBlankNameCannotLockOutAUser)
{
    EXPECT_EQ(said(addUser(table(), {"mgr", 1}, {"super ", "x", "x", 0})),
              "The username has already existed, please reenter it!");
    EXPECT_EQ(said(addUser(table(), {"mgr", 1}, {"super\t", "x", "x", 0})),
              "The username has already existed, please reenter it!");
    // This login also proves that the refused adds wrote no row, since a second "super" row would
    // give "Wrong username!" as it does for "dup".
    const LoginResult super = login("super", "root");
    EXPECT_TRUE(super.step.done);
    EXPECT_EQ(super.level, 5);
    const LoginResult typedWithBlank = login("super ", "root");
    EXPECT_TRUE(typedWithBlank.step.done);
    EXPECT_EQ(typedWithBlank.name, "super");
    // The two rows an earlier installation left go together; the name can then be given again.
    EXPECT_EQ(said(deleteUser(table(), "dup")), "Delete success!");
    EXPECT_EQ(said(addUser(table(), {"super", 5}, {"dup", "d", "d", 4})), "Add success!");
    // A login needs a single row of the name, so it would fail here if one of the old "dup" rows
    // had stayed.
    EXPECT_TRUE(login("dup", "d").step.done);
}

TEST_F(UserRules, GoodLoginHashesAClearTextPassword)
{
    ASSERT_EQ(stored("sys"), "two");
    EXPECT_FALSE(login("sys", "owt").step.done);
    EXPECT_EQ(stored("sys"), "two") << "a failed login changes nothing";
    EXPECT_TRUE(login("sys", "two").step.done);
    EXPECT_TRUE(isHashed(stored("sys")));
    EXPECT_TRUE(passwordMatches(stored("sys"), "two"));
    // A hash has its own random salt, so hashing the same password again would give another text;
    // an equal text after the next login means that the row was left alone.
    const QString hashed = stored("sys");
    EXPECT_TRUE(login("sys", "two").step.done) << "the hashed row logs in";
    EXPECT_EQ(stored("sys"), hashed) << "a hashed row is not hashed again";
}

TEST_F(UserRules, RepeatedFailuresMakeTheNextAttemptWait)
{
    using namespace std::chrono_literals;
    LoginThrottles throttle;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    // The third failure at 20 ms starts a wait of 1 s, up to 1020 ms. At 500 ms there are 520 ms
    // left, shown rounded up as 1 s, and at exactly 1020 ms an attempt is taken again. That fourth
    // failure doubles the wait to 2 s, up to 3020 ms, so the login at 3100 ms goes through and
    // clears the count.
    const LoginStep steps[] = {
        {"first failure", 0ms, "super", "a", "Password error!"},
        {"an unknown name counts only over all names", 10ms, "ghost", "a", "Wrong username!"},
        {"second failure", 15ms, "super", "a2", "Password error!"},
        {"third failure", 20ms, "super", "b", "Password error!"},
        {"inside the first wait even the right password waits", 500ms, "super", "root",
         "Too many failed logins, please try again in 1 s!"},
        {"after one second an attempt is taken", 1020ms, "super", "c", "Password error!"},
        {"the wait doubles", 1100ms, "super", "root", "Too many failed logins, please try again in 2 s!"},
        {"an empty password is refused before the wait", 1200ms, "super", "", "The password is empty!"},
        {"after the wait a good login", 3100ms, "super", "root", ""},
        {"a good login starts again", 3200ms, "super", "d", "Password error!"},
        {"no wait after one failure", 3300ms, "super", "root", ""},
    };
    expectLogins(steps, throttle, start, wallStart);
    LoginThrottle longest;
    // Even if the first second came as late as the tenth failure, doubling would reach 1024 s at
    // the twentieth, so the 60 below can come from the upper bound alone.
    for (int i = 0; i < 20; ++i)
        longest.failed(start);
    EXPECT_EQ(longest.secondsToWait(start), 60) << "the wait stops growing at a minute";
}

// Guesses at one name made every user wait up to a minute: each name now waits for its own
// failures, and guesses at names the table lacks meet the looser wait over all of them, which no
// name of the table meets.
TEST_F(UserRules, EachNameWaitsForItsOwnFailuresAndMadeUpNamesForTheirs)
{
    using namespace std::chrono_literals;
    LoginThrottles throttle;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    // Made-up names wait from their tenth failure on: ghost10 at 17 ms is still judged, ghost11 at
    // 18 ms is not. The seven failures of super, sys and mgr are not counted with them, or ghost3
    // would have been the tenth and ghost4 refused. The third failure of mgr comes at 1200 ms, so
    // at 1300 ms it has 900 ms to wait, shown as 1 s; the good login of sys in between did not
    // clear its first two.
    const LoginStep steps[] = {
        {"super, first failure", 0ms, "super", "a", "Password error!"},
        {"super, second failure", 1ms, "super", "b", "Password error!"},
        {"super, third failure", 2ms, "super", "c", "Password error!"},
        {"super waits", 3ms, "super", "root", "Too many failed logins, please try again in 1 s!"},
        {"another user does not", 4ms, "mid", "three", ""},
        {"sys, first failure", 10ms, "sys", "a", "Password error!"},
        {"sys, second failure", 11ms, "sys", "b", "Password error!"},
        {"mgr, first failure", 12ms, "mgr", "a", "Password error!"},
        {"mgr, second failure", 13ms, "mgr", "b", "Password error!"},
        {"a made-up name", 14ms, "ghost1", "a", "Wrong username!"},
        {"a second", 15ms, "ghost2", "a", "Wrong username!"},
        {"a third", 15ms, "ghost3", "a", "Wrong username!"},
        {"a fourth", 15ms, "ghost4", "a", "Wrong username!"},
        {"a fifth", 16ms, "ghost5", "a", "Wrong username!"},
        {"a sixth", 16ms, "ghost6", "a", "Wrong username!"},
        {"a seventh", 16ms, "ghost7", "a", "Wrong username!"},
        {"an eighth", 17ms, "ghost8", "a", "Wrong username!"},
        {"a ninth", 17ms, "ghost9", "a", "Wrong username!"},
        {"the tenth makes the made-up names wait", 17ms, "ghost10", "a", "Wrong username!"},
        {"a made-up name waits", 18ms, "ghost11", "a", "Too many failed logins, please try again in 1 s!"},
        {"a name of the table does not", 19ms, "sys", "two", ""},
        {"mgr still has its own two failures", 1200ms, "mgr", "c", "Password error!"},
        {"and now waits alone", 1300ms, "mgr", "one", "Too many failed logins, please try again in 1 s!"},
        {"super's wait is long over", 1400ms, "super", "root", ""},
    };
    expectLogins(steps, throttle, start, wallStart);
    // A program started again keeps the name's own wait.
    LoginThrottles afterRestart;
    // The wait of mgr runs up to 2200 ms, so 800 ms are left here, and the new object can have
    // learned of them from the table alone.
    const LoginResult r = checkLogin(table(), "mgr", "one", afterRestart, start + 1400ms, wallStart + 1400);
    EXPECT_EQ(said(r.step), "Too many failed logins, please try again in 1 s!");
}

// The login dialog checks on one kept connection: failures, the wait they leave, the rehash of a
// clear password and the level must come out as on a table that opens for every check, and what
// one login writes must be what the next, on a connection of its own, reads.
TEST_F(UserRules, ALoginOnOneKeptConnectionDecidesAsOneThatOpensForEveryCheck)
{
    using namespace std::chrono_literals;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    struct Step {
        const char *name;
        std::chrono::milliseconds at;
        QString user;
        QString password;
        QString message;   // "" for a login
        uint8_t level;
    };
    const Step steps[] = {
        {"a wrong password", 0ms, "mid", "x", "Password error!", 0},
        {"an unknown name", 10ms, "ghost", "x", "Wrong username!", 0},
        {"a second failure", 15ms, "mid", "x2", "Password error!", 0},
        {"a third failure", 20ms, "mid", "y", "Password error!", 0},
        {"the wait the failures left", 500ms, "mid", "three", "Too many failed logins, please try again in 1 s!", 0},
        {"after it the right password", 1100ms, "mid", "three", "", 3},
        {"the rehashed row logs in again", 1200ms, "mid", "three", "", 3},
    };
    // The same steps run first on a table that opens for every check and then on a kept
    // connection. The two writes that follow clear what the round before may have left, the shared
    // count as well as the one of "mid", so both rounds start from zero failures.
    for (const bool kept : {false, true}) {
        ASSERT_TRUE(table().writeLoginWait({}));
        ASSERT_TRUE(table().writeLoginWait({}, users::loginWaitIdOf(users::userNameKey("mid"))));
        for (const Step &s : steps) {
            // A throttle of its own each time, as a dialog opened again has: the wait comes from the table.
            LoginThrottles throttle;
            // A new kept connection is made for every step, so a write that stayed inside the last
            // one would be missed by the next check.
            const UserTable checks = kept ? table().keptOpen() : table();
            const LoginResult r = checkLogin(checks, s.user, s.password, throttle, start + s.at, wallStart + s.at.count());
            EXPECT_EQ(said(r.step), s.message) << s.name << (kept ? " (kept)" : "");
            EXPECT_EQ(r.step.done, s.message.isEmpty()) << s.name;
            EXPECT_EQ(r.level, s.level) << s.name;
        }
        EXPECT_TRUE(isHashed(stored("mid")));
        // Read without a name, this is the count shared by the made-up names, to which the "ghost"
        // step added, so a good login clears that one too and not just its own.
        EXPECT_EQ(table().readLoginWait().value().failures, 0) << "the good login cleared the wait";
        // The next round starts from the clear password again.
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        QSqlQuery query(db->database());
        ASSERT_TRUE(query.exec("UPDATE UserT SET pPassword = 'three' WHERE pName = 'mid'"));
    }
}

// The wait is kept with the user table: a program started again (a throttle of its own) waits
// out what the last one left, and a clock set back does not make it longer than a minute.
TEST_F(UserRules, TheWaitHoldsAcrossARestart)
{
    using namespace std::chrono_literals;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    struct Step {
        const char *name;
        std::chrono::milliseconds at;
        QString password;
        QString message;
    };
    // The failures add up although no step shares memory with the one before. The third at 20 ms
    // gives 1 s, and the fourth at 1100 ms gives 2 s, up to 3100 ms; at 1200 ms the remaining 1.9
    // s are shown as 2 s. The last two steps show that the good login cleared the stored count as
    // well: the failure after it is a first one again.
    const Step steps[] = {
        {"first failure", 0ms, "a", "Password error!"},
        {"second failure", 10ms, "b", "Password error!"},
        {"third failure", 20ms, "c", "Password error!"},
        {"started again inside the wait", 500ms, "root", "Too many failed logins, please try again in 1 s!"},
        {"started again after it, the fourth failure", 1100ms, "d", "Password error!"},
        {"started again: the doubled wait", 1200ms, "root", "Too many failed logins, please try again in 2 s!"},
        {"started again after it, a good login", 3200ms, "root", ""},
        {"the good login ended the count", 3300ms, "e", "Password error!"},
        {"one failure makes no wait", 3400ms, "root", ""},
    };
    for (const Step &s : steps) {
        LoginThrottles afterRestart;
        const LoginResult r =
            checkLogin(table(), "super", s.password, afterRestart, start + s.at, wallStart + s.at.count());
        EXPECT_EQ(said(r.step), s.message) << s.name;
    }

    // The stored wait reaches a day past the wall clock, as if the clock had been set back after
    // it was written. It is cut to the longest wait there is, 60 s, and not believed as it stands.
    ASSERT_TRUE(table().writeLoginWait({9, wallStart + 24 * 3600 * 1000}, loginWaitIdOf(userNameKey("super"))));
    LoginThrottles setBack;
    const LoginResult r = checkLogin(table(), "super", "root", setBack, start, wallStart);
    EXPECT_EQ(said(r.step), "Too many failed logins, please try again in 60 s!");
}

// A wait kept while the wall clock was set back an hour was read as a fresh minute at every
// attempt and every start, so the right password was refused for the hour. Read once, it is kept
// as a minute from then, and counts down from there.
TEST_F(UserRules, AClockSetBackEndsTheWaitAMinuteLater)
{
    using namespace std::chrono_literals;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    // The sequences use a different name each, so the failures of one do not reach into the next.
    // In the first, the wait ends at 1020 ms on the old clock, which an hour set back makes look
    // 3600.52 s long. It is cut to 60 s at 500 ms, so 30 s are left at 30500 ms and 15 s at 45500
    // ms. That the 15 s hold after a restart shows that the cut wait was written back to the
    // table.
    const struct {
        const char *name;
        std::vector<LoginStep> steps;
    } sequences[] = {
        {"an attempt inside the wait, then a restart", {
             {"first failure", 0ms, "super", "a", "Password error!"},
             {"second failure", 10ms, "super", "b", "Password error!"},
             {"third failure", 20ms, "super", "c", "Password error!"},
             {"the clock set back an hour", 500ms, "super", "root", "Too many failed logins, please try again in 60 s!", 1h},
             {"half a minute later it counts down", 30500ms, "super", "root",
              "Too many failed logins, please try again in 30 s!", 1h},
             {"started again, the same wait", 45500ms, "super", "root",
              "Too many failed logins, please try again in 15 s!", 1h, true},
             {"a minute after the step back, the right password", 60600ms, "super", "root", "", 1h},
         }},
        {"started again with the clock set back", {
             {"first failure", 0ms, "mid", "a", "Password error!"},
             {"second failure", 10ms, "mid", "b", "Password error!"},
             {"third failure", 20ms, "mid", "c", "Password error!"},
             {"started with the clock an hour back", 2s, "mid", "three", "Too many failed logins, please try again in 60 s!",
              1h, true},
             {"started again a minute later, the right password", 62s, "mid", "three", "", 1h, true},
         }},
        {"made-up names", {
             {"ten made-up names", 0ms, "ghost", "a", "Wrong username!"},
             {"the clock set back a day", 1s, "ghost", "a", "Too many failed logins, please try again in 60 s!", 24h},
             {"a minute later a made-up name is taken", 61s, "ghost", "a", "Wrong username!", 24h, true},
         }},
    };
    for (const auto &sequence : sequences) {
        // The tenth made-up name starts their wait, so with nine stored the single "ghost" failure
        // of the last sequence is enough. The first two sequences use names of the table, which
        // this count does not hold up.
        ASSERT_TRUE(table().writeLoginWait({9, 0})) << "nine made-up names before";
        LoginThrottles throttle;
        SCOPED_TRACE(sequence.name);
        expectLogins(sequence.steps, throttle, start, wallStart);
    }
}

// One made-up name a second kept the super user's right password out at every attempt for as long
// as it went on: now only the made-up names wait.
TEST_F(UserRules, ASprayOfMadeUpNamesKeepsNoUserOut)
{
    using namespace std::chrono_literals;
    const auto start = LoginThrottle::Clock::now();
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    LoginThrottles throttle;
    const UserTable checks = table().keptOpen();
    int madeUpTaken = 0;
    for (int second = 0; second < 600; ++second) {
        const auto at = std::chrono::seconds(second);
        // Moves the steady clock and the wall clock on together, so no step back of the clock
        // plays a part in this test.
        const auto attempt = [&](const QString &user, const QString &password) {
            return said(checkLogin(checks, user, password, throttle, start + at, wallStart + at.count() * 1000).step);
        };
        // A new name every second, so a count kept for a name could not slow the guesses; the
        // count over the made-up names has to.
        const QString madeUp = attempt(QStringLiteral("ghost%1").arg(second), "guess");
        if (madeUp == "Wrong username!") {
            ++madeUpTaken;
        } else {
            ASSERT_TRUE(madeUp.startsWith("Too many failed logins")) << madeUp.toStdString() << " at " << second << " s";
        }
        // The super user logs in at seconds 30, 90 and so on to 570, ten times, and each login
        // clears the count of the made-up names. After the one at 30, names are taken at seconds
        // 31 to 40, then at 41, 43, 47, 55 and 71 as the wait grows from 1 to 16 s. The next would
        // be due at 103, but the login at 90 comes first.
        if (second % 60 == 30) {
            ASSERT_EQ(attempt("super", "root"), "") << "at " << second << " s";
        }
    }
    // Ten free a minute, and one each time a doubling wait has passed.
    EXPECT_LE(madeUpTaken, 200) << "the made-up names still wait: without it 600 were taken";
    // Ten free names in each of the ten minutes; fewer would mean that the good logins no longer
    // give the made-up names a new start.
    EXPECT_GE(madeUpTaken, 10 * 10);
}

TEST_F(UserRules, ANameThatLooksLikeATakenOneIsTaken)
{
    const struct {
        const char *name;
        // Some literals below are split, as in "m\xD1\x96" "d": a hex escape runs on through every
        // hex digit after it, so an unsplit d or e would become part of the character code.
        QString typed;
        bool added;
    } cases[] = {
        {"the same name", "super", false},
        {"another case", "SUPER", false},
        {"a Cyrillic letter in a Latin name", QString::fromUtf8("sup\xD0\xB5r"), false},   // U+0435
        {"a Cyrillic i", QString::fromUtf8("m\xD1\x96" "d"), false},                        // U+0456
        {"r and n for m", "rnid", false},
        {"a zero-width space inside", QString::fromUtf8("su\xE2\x80\x8Bper"), false},
        {"a soft hyphen inside", QString::fromUtf8("sup\xC2\xAD" "er"), false},
        {"fullwidth letters", QString::fromUtf8("\xEF\xBD\x93\xEF\xBD\x95\xEF\xBD\x90\xEF\xBD\x85\xEF\xBD\x92"), false},
        {"a ligature", QString::fromUtf8("\xEF\xAC\x81ve"), true},  // "ﬁve" is "five", which nobody has
        {"a name of its own", "operator", true},
        {"the ligature's plain spelling, taken by it", "five", false},
        {"a combining accent", QString::fromUtf8("su\xCC\x81per"), false},                 // U+0301
        {"an accented letter", QString::fromUtf8("s\xC3\xBCper"), false},                  // U+00FC
        {"a small capital", QString::fromUtf8("\xEA\x9C\xB1uper"), false},                // U+A731
        {"a small capital P", QString::fromUtf8("su\xE1\xB4\x98" "er"), false},           // U+1D18
        {"a capital small capital I", QString::fromUtf8("m\xEA\x9E\xAE" "d"), false},     // U+A7AE
        {"a Chinese name of its own", QString::fromUtf8("\xE6\x93\x8D\xE4\xBD\x9C"), true},  // 操作
    };
    // The order matters, because added names stay in the table: the ligature name is added first,
    // and its plain spelling "five" is refused because of it.
    for (const auto &c : cases) {
        const StepResult step = addUser(table(), {"super", 5}, {c.typed, "p", "p", 0});
        EXPECT_EQ(step.done, c.added) << c.name;
        if (!c.added) {
            EXPECT_EQ(said(step), "The username has already existed, please reenter it!") << c.name;
        }
    }
    // The loose comparison serves for refusing new names. A login has to find the row by its real
    // name, or a look-alike would reach the account of another user.
    EXPECT_EQ(said(login(QString::fromUtf8("sup\xD0\xB5r"), "p").step), "Wrong username!") << "a look-alike never logs in as the user";
}

TEST(UserRulesUnopened, ChecksEndWithTheDataError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is the folder itself, which cannot be opened as a database file, so every step
    // below meets a data error.
    const UserTable table(dir.path(), Language::English);
    LoginThrottles throttle;
    const LoginResult login = checkLogin(table, "a", "b", throttle, LoginThrottle::Clock::now());
    EXPECT_FALSE(login.step.done);
    EXPECT_FALSE(login.step.notice);
    EXPECT_TRUE(login.step.dataError);
    EXPECT_EQ(throttle.madeUpNames().secondsToWait(LoginThrottle::Clock::now()), 0) << "a database fault is no guess";
    EXPECT_TRUE(addUser(table, {"a", 5}, {"n", "p", "p", 0}).dataError);
    // Deleting reports the failure as a notice of its own, while login, adding and changing hand
    // back dataError.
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
    // 255 stands for nobody logged in. A logout goes back to it only while password management is
    // on; with the switch off the level stays as it was, level 0 included.
    const Case cases[] = {
        {"switch on returns to nobody", 3, true, 255},
        {"switch off keeps the last login", 3, false, 3},
        {"switch off keeps level 0 of the start", 0, false, 0},
        {"nobody stays nobody", 255, true, 255},
    };
    for (const Case &c : cases)
        EXPECT_EQ(levelAfterLogout(c.level, c.passwordManagementOn), c.afterLogout) << c.name;
    EXPECT_FALSE(ranksAsNobody(0));
    // 127 and 128 are the two sides of the border: the upper half of the byte's range ranks as
    // nobody, not just 255.
    EXPECT_FALSE(ranksAsNobody(127));
    EXPECT_TRUE(ranksAsNobody(128));
    EXPECT_TRUE(ranksAsNobody(255));
    EXPECT_EQ(levelName(0), "普通");
    EXPECT_EQ(levelName(5), "超级");
    // Levels with a name run from 0 to 5; one past the end gives an empty text.
    EXPECT_EQ(levelName(6), "");
}

} // namespace
} // namespace users
