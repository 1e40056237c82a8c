// Table UserT of UseData.mdb over SQLite: rows written by earlier installations in the clear,
// names that appear twice, levels that do not fit a byte, and a database that cannot be opened.
#include "platform/access_database.h"
#include "records/users/password_hash.h"
#include "platform/ini_file.h"
#include "records/users/user_settings.h"
#include "records/users/user_table.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace users {
namespace {

using platform::Language;

// Checks UserTable against a SQLite file in a temporary folder of each test's own. The fixture
// fills the file with raw SQL, since its rows are ones that AddUser, which hashes, would not
// write; the tests then call UserTable and read the result back either through it or with raw
// queries on a separate connection. Later tests do without the fixture: one lets ensureDatabase
// create the file and its first user, and the last two pass a folder as the database path so that
// opening fails. Rows are reached by position in several places, so the order of the inserts
// matters.
class UserTableTest : public ::testing::Test {
protected:
    // A failed ASSERT inside insert leaves only insert, so the later inserts still run; GoogleTest
    // then skips the test body because a fatal failure was recorded during SetUp.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Nothing here makes the RunDat folder or the file; the open in the first insert has to do
        // both.
        path_ = dir_.path() + "/RunDat/UseData.mdb";
        // Rows as an earlier installation left them: clear-text passwords.
        insert("admin", "58361927", 5);
        insert("op", "1111", 0);
        insert("twin", "a", 2);
        insert("twin", "b", 3);
        insert("big", "x", 300);
        insert("negative", "x", -1);
    }

    // The level is a QVariant so that values outside uint8_t, such as 300 and -1, reach the column
    // unchanged.
    void insert(const QString &name, const QString &password, const QVariant &level)
    {
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        ASSERT_TRUE(db);
        QSqlQuery query(db->database());
        query.prepare("INSERT INTO UserT (pName, pPassword, pLevel) VALUES (?, ?, ?)");
        query.addBindValue(name);
        query.addBindValue(password);
        query.addBindValue(level);
        ASSERT_TRUE(query.exec());
    }

    // Reads the column as stored, past UserTable's own handling. The name must match exactly,
    // blanks included, and a name without rows gives an empty list, so callers check the size
    // before they index.
    QStringList storedPasswords(const QString &name)
    {
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        QStringList result;
        QSqlQuery query(db->database());
        query.prepare("SELECT pPassword FROM UserT WHERE pName = ?");
        query.addBindValue(name);
        query.exec();
        while (query.next())
            result << query.value(0).toString();
        return result;
    }

    // Gives -1 when the row is missing, which differs from both switch values, so a write that
    // never happened cannot pass for a stored 0.
    int passwordSwitch()
    {
        auto db = platform::AccessDatabase::open(path_, platform::userDataSchema());
        QSqlQuery query(db->database());
        query.exec("SELECT Fun FROM PassUN WHERE FunID = '1'");
        return query.next() ? query.value(0).toInt() : -1;
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(UserTableTest, NamesLevelsAndPasswordsOfStoredRows)
{
    const UserTable table(path_, Language::English);
    EXPECT_EQ(table.GetUserList().value(), QStringList({"admin", "op", "twin", "twin", "big", "negative"}));
    struct Case {
        const char *name;
        QString user;
        bool known;
        uint8_t level;
    };
    // 300 is the telling level: cut to a byte it would be 44, while -1 would come out as 255 even
    // by plain wrapping.
    const Case cases[] = {
        {"one row", "admin", true, 5},
        {"blanks around are the same name", " admin\t", true, 5},
        {"case counts", "Admin", false, 0},
        {"two rows of one name count as none", "twin", false, 0},
        {"absent", "nobody", false, 0},
        {"quote in the name stays a value", "x' OR '1'='1", false, 0},
        {"level past a byte reads as nobody", "big", true, 255},
        {"negative level reads as nobody", "negative", true, 255},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(table.CheckUserName(c.user).value(), c.known) << c.name;
        // Level 0 is also what a real user such as "op" has, so ReturnType alone cannot tell an
        // unknown name from a known one; CheckUserName has to be asked too.
        EXPECT_EQ(table.ReturnType(c.user).value(), c.level) << c.name;
    }
    EXPECT_TRUE(table.CheckUserPassword("admin", "58361927").value());
    EXPECT_FALSE(table.CheckUserPassword("admin", "5836192").value());
    // This differs from CheckUserName, which reports the doubled name as unknown: a password check
    // that succeeds does not imply that the name is unique.
    EXPECT_TRUE(table.CheckUserPassword("twin", "a").value()) << "the first row of the name decides";
    EXPECT_FALSE(table.CheckUserPassword("twin", "b").value());
    // An absent user must not pass as one with an empty password.
    EXPECT_FALSE(table.CheckUserPassword("nobody", "").value());
    EXPECT_FALSE(table.CheckUserPassword("x' OR '1'='1", "x").value());
}

TEST_F(UserTableTest, NewPasswordsAreStoredHashed)
{
    const UserTable table(path_, Language::English);
    ASSERT_TRUE(table.AddUser("new", "pw12", 3));
    ASSERT_EQ(storedPasswords("new").size(), 1);
    EXPECT_TRUE(isHashed(storedPasswords("new")[0]));
    EXPECT_TRUE(table.CheckUserPassword("new", "pw12").value());
    EXPECT_EQ(table.ReturnType("new").value(), 3);

    // A clear-text row: the old clear text is accepted, the new password replaces it hashed.
    ASSERT_TRUE(table.EditUserPassword("op", "1111", "2222"));
    EXPECT_TRUE(isHashed(storedPasswords("op")[0]));
    EXPECT_TRUE(table.CheckUserPassword("op", "2222").value());
    EXPECT_FALSE(table.CheckUserPassword("op", "1111").value());
    // A wrong old password changes nothing, and the statement still ran.
    EXPECT_TRUE(table.EditUserPassword("op", "1111", "3333"));
    EXPECT_TRUE(table.CheckUserPassword("op", "2222").value());
    // Of two rows of one name only the one whose password matches is set.
    ASSERT_TRUE(table.EditUserPassword("twin", "b", "c"));
    const QStringList twins = storedPasswords("twin");
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[0], "a");
    EXPECT_TRUE(passwordMatches(twins[1], "c"));

    ASSERT_TRUE(table.DeleteUser("twin"));
    EXPECT_TRUE(storedPasswords("twin").isEmpty()) << "every row of the name goes";
    // Six rows from SetUp, plus "new", less the two of "twin", leave five.
    EXPECT_EQ(table.GetUserList().value().size(), 5);
}

TEST_F(UserTableTest, PasswordSwitchIsStoredInRowOne)
{
    const UserTable table(path_, Language::English);
    // Writing 1 before 0 makes the second call replace a value that is known to differ.
    table.PassManageChange(1);
    EXPECT_EQ(passwordSwitch(), 1);
    table.PassManageChange(0);
    EXPECT_EQ(passwordSwitch(), 0);
}

// A new installation makes UseData.mdb with the super user of the settings, its password hashed;
// a database that exists keeps its users as they are.
TEST(UserDatabaseSeed, NewDatabaseHoldsTheInitialSuperUser)
{
    struct Case {
        const char *name;
        QString iniText;
        QString user;
        QString password;
        QString hint;
    };
    // Without a PasswordHint the hint is built from the initial password, so it follows 4711; a
    // hint that is set replaces the whole text and leaves the password at its default.
    const Case cases[] = {
        {"no settings", "", "admin", "58361927", "初始密码:58361927"},
        {"a site's own initial password names itself in the hint", "[Users]\nInitialPassword=4711\n", "admin", "4711",
         "初始密码:4711"},
        {"a hint of its own", "[Users]\nInitialUser=chief\nPasswordHint=ask the foreman\n", "chief", "58361927",
         "ask the foreman"},
    };
    for (const Case &c : cases) {
        // Each case needs a folder of its own, because the initial user goes only into a database
        // that does not exist yet.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const UserSettings settings = readUserSettings(platform::IniFile::fromText(c.iniText));
        EXPECT_EQ(settings.passwordHint, c.hint) << c.name;
        const QString path = dir.path() + "/RunDat/UseData.mdb";
        const UserTable table(path, Language::English, userDatabaseSchema(settings));
        ASSERT_TRUE(table.ensureDatabase()) << c.name;
        EXPECT_EQ(table.GetUserList().value(), QStringList{c.user}) << c.name;
        EXPECT_EQ(table.ReturnType(c.user).value(), 5) << c.name;
        EXPECT_TRUE(table.CheckUserPassword(c.user, c.password).value()) << c.name;
        auto db = platform::AccessDatabase::open(path, platform::userDataSchema());
        QSqlQuery query(db->database());
        // The query stands before its first row until next() is called; the && also keeps next()
        // from running after a failed exec.
        ASSERT_TRUE(query.exec("SELECT pPassword FROM UserT") && query.next());
        EXPECT_TRUE(isHashed(query.value(0).toString())) << c.name;
        EXPECT_FALSE(query.value(0).toString().contains(c.password)) << c.name;
    }
}

TEST_F(UserTableTest, ExistingDatabaseIsNotSeeded)
{
    UserSettings settings;
    settings.initialUser = "intruder";
    const UserTable table(path_, Language::English, userDatabaseSchema(settings));
    ASSERT_TRUE(table.ensureDatabase());
    EXPECT_FALSE(table.NameInUse("intruder").value());
    // The six rows of SetUp, with none added.
    EXPECT_EQ(table.GetUserList().value().size(), 6);
}

TEST_F(UserTableTest, RehashTouchesOnlyMatchingClearRows)
{
    const UserTable table(path_, Language::English);
    // True means that the statement ran, not that a row changed; the next line shows the clear
    // text still in place.
    EXPECT_TRUE(table.RehashClearPassword("op", "wrong"));
    EXPECT_EQ(storedPasswords("op"), QStringList{"1111"});
    // The trailing blank is dropped before the lookup, so the row stored as "op" is the one
    // hashed.
    EXPECT_TRUE(table.RehashClearPassword("op ", "1111"));
    ASSERT_EQ(storedPasswords("op").size(), 1);
    EXPECT_TRUE(isHashed(storedPasswords("op")[0]));
    EXPECT_TRUE(table.CheckUserPassword("op", "1111").value());
}

// The login runs its checks on one kept connection: what it writes is there for a fresh table at
// once, and its reads stay on the file it opened even when that file is taken away meanwhile.
TEST_F(UserTableTest, AKeptTableRunsEveryOperationOnItsOneConnection)
{
    // The kept table outlives the temporary it was made from.
    const UserTable kept = UserTable(path_, Language::English).keptOpen();
    ASSERT_TRUE(kept.writeLoginWait({2, 1234}));
    EXPECT_EQ(UserTable(path_, Language::English).readLoginWait().value(), (StoredLoginWait{2, 1234}));
    ASSERT_TRUE(kept.RehashClearPassword("op", "1111"));
    // This has to come before the file is removed, since storedPasswords opens the path anew.
    // value(0) gives an empty string when there is no row, where [0] would be out of range.
    EXPECT_TRUE(isHashed(storedPasswords("op").value(0)));

    // On POSIX systems removing an open file takes away only its name; the kept connection goes on
    // reading the old contents.
    ASSERT_TRUE(QFile::remove(path_));
    EXPECT_TRUE(kept.CheckUserName("admin").value());
    EXPECT_EQ(kept.ReturnType("admin").value(), 5);
    EXPECT_TRUE(kept.CheckUserPassword("op", "1111").value());
    EXPECT_EQ(kept.readLoginWait().value(), (StoredLoginWait{2, 1234}));
    EXPECT_FALSE(UserTable(path_, Language::English).CheckUserName("admin").value()) << "a fresh table opens the new, empty file";
}

TEST(UserTableUnopened, AKeptTableThatCannotOpenReportsEveryOperationsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // keptOpen itself reports nothing when the open fails; the error shows in each operation
    // called afterwards.
    const UserTable kept = UserTable(dir.path(), Language::English).keptOpen();
    EXPECT_FALSE(kept.CheckUserName("admin").has_value());
    EXPECT_FALSE(kept.CheckUserName("admin").error().isEmpty());
    EXPECT_FALSE(kept.readLoginWait().has_value());
    // Reads carry an error text, while operations that change data answer with a plain false.
    EXPECT_FALSE(kept.writeLoginWait({1, 1}));
    EXPECT_FALSE(kept.RehashClearPassword("a", "b"));
    EXPECT_FALSE(kept.ensureDatabase());
}

TEST(UserTableUnopened, ChecksReportTheErrorAndChangesFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the database file should be cannot be opened as one.
    const UserTable table(dir.path(), Language::English);
    EXPECT_FALSE(table.GetUserList().has_value());
    EXPECT_FALSE(table.CheckUserName("admin").has_value());
    EXPECT_FALSE(table.CheckUserPassword("admin", "x").has_value());
    EXPECT_FALSE(table.ReturnType("admin").has_value());
    EXPECT_FALSE(table.CheckUserName("admin").error().isEmpty());
    EXPECT_FALSE(table.AddUser("a", "b", 0));
    EXPECT_FALSE(table.DeleteUser("a"));
    EXPECT_FALSE(table.EditUserPassword("a", "b", "c"));
    EXPECT_FALSE(table.RehashClearPassword("a", "b"));
    EXPECT_FALSE(table.ensureDatabase());
    // No result is checked here; the call only has to return although there is no database.
    table.PassManageChange(1);
}

} // namespace
} // namespace users
