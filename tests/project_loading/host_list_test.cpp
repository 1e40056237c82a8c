// The host list of UseData.mdb after a connection, and the source password kept from the header.
#include "platform/access_database.h"
#include "shell/loading/host_list.h"
#include "shell/loading/super_password.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns each host as "IP|Name" in insertion order, so a comparison covers the complete table and
// an unexpected extra row fails it too. A query that fails yields an empty list, because next()
// then returns false.
QStringList rows(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT IP, Name FROM Server ORDER BY rowid"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    return out;
}

TEST(HostList, AHostIsAddedOnceAndKnownByItsAddressOrItsName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto db = platform::AccessDatabase::open(folder.path() + "/UseData.mdb", platform::userDataSchema());
    ASSERT_TRUE(db);
    // The delivered database knows ('127.0.0.1', 'Localhost').
    EXPECT_EQ(project::RememberHost(db->database(), "Localhost"), project::HostRow::Known);
    EXPECT_EQ(project::RememberHost(db->database(), "127.0.0.1"), project::HostRow::Known);
    EXPECT_EQ(project::RememberHost(db->database(), "10.0.0.7"), project::HostRow::Added);
    EXPECT_EQ(project::RememberHost(db->database(), "10.0.0.7"), project::HostRow::Known);
    // Differs from the delivered 'Localhost' only in case, so neither column matches and a third
    // row appears.
    EXPECT_EQ(project::RememberHost(db->database(), "localhost"), project::HostRow::Added) << "texts compare exactly";
    // An added host has the typed text in both columns, as nothing else is known of it.
    EXPECT_EQ(rows(db->database()), (QStringList{"127.0.0.1|Localhost", "10.0.0.7|10.0.0.7", "localhost|localhost"}));
}

TEST(HostList, AHostTextReachesTheTableOnlyAsAValue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto db = platform::AccessDatabase::open(folder.path() + "/UseData.mdb", platform::userDataSchema());
    ASSERT_TRUE(db);
    // Spliced between quotes, the OR part would hold for the delivered row and give Known, and the
    // rest would drop the table. Added, with both rows still there, rules out both.
    const QString hostile = QStringLiteral("x' OR '1'='1'); DROP TABLE Server; --");
    EXPECT_EQ(project::RememberHost(db->database(), hostile), project::HostRow::Added)
        << "a text that would match every row as SQL matches none as a value";
    EXPECT_EQ(rows(db->database()), (QStringList{"127.0.0.1|Localhost", hostile + "|" + hostile}));
    EXPECT_EQ(project::RememberHost(db->database(), hostile), project::HostRow::Known);
}

// The empty schema leaves the database without a Server table. The lookup then has to return an
// error, since reading the failure as "no match" would report a row that was never stored.
TEST(HostList, ATableThatCannotBeReadIsAnErrorNotAnAddedRow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto db = platform::AccessDatabase::open(folder.path() + "/Other.mdb", {});
    ASSERT_TRUE(db);
    const auto row = project::RememberHost(db->database(), "10.0.0.7");
    EXPECT_FALSE(row.has_value());
}

struct PasswordCase {
    const char *name;
    // The bytes as stored: a password shorter than eight characters is filled up with zeros.
    std::array<char, 8> stored;
    // A view carries its own length, so one typed zero byte (length 1) is a different case from
    // the empty text (length 0).
    std::string_view typed;
    bool matches;
};

TEST(SuperPassword, AllEightBytesTakePart)
{
    const PasswordCase cases[] = {
        {"the eight characters", {'D', 'e', 'm', 'o', '2', '0', '2', '4'}, "Demo2024", true},
        {"case counts", {'D', 'e', 'm', 'o', '2', '0', '2', '4'}, "demo2024", false},
        {"a prefix is not enough", {'D', 'e', 'm', 'o', '2', '0', '2', '4'}, "Demo", false},
        {"a longer text is not enough", {'D', 'e', 'm', 'o', '2', '0', '2', '4'}, "Demo20245", false},
        {"a shorter password is typed without its zero padding", {'a', 'b', 'c', 0, 0, 0, 0, 0}, "abc", true},
        {"a prefix of a shorter password is not enough", {'a', 'b', 'c', 0, 0, 0, 0, 0}, "ab", false},
        {"blanks are not its padding", {'a', 'b', 'c', 0, 0, 0, 0, 0}, "abc ", false},
        {"an empty password cannot be matched by nothing", {}, "", false},
        {"nor by a typed zero", {}, std::string_view("\0", 1), false},
    };
    for (const PasswordCase &c : cases)
        EXPECT_EQ(project::SuperPassword(c.stored).matches(c.typed), c.matches) << c.name;
}

} // namespace
