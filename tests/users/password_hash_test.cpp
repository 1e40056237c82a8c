// The stored password form: hashes that match only their own text, clear text of earlier
// installations, and stored values that are not a valid hash.
#include "records/users/password_hash.h"

#include <gtest/gtest.h>

namespace users {
namespace {

// Covers hashPassword, isHashed and passwordMatches as plain functions on strings, with no
// database behind them. The first test takes a fresh hash through a round trip, the second feeds
// handwritten stored values to passwordMatches, and the third edits the round count inside a hash.
// A stored value is either clear text, compared exactly, or $-separated fields after the mark:
// rounds, salt, key. A value that carries the mark but breaks that form is refused and does not
// fall back to clear text.
TEST(PasswordHash, FreshHashMatchesOnlyItsOwnText)
{
    const QString stored = hashPassword(QStringLiteral("58361927"));
    EXPECT_TRUE(isHashed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("58361927"))) << "the clear text is not kept";
    EXPECT_TRUE(passwordMatches(stored, QStringLiteral("58361927")));
    EXPECT_FALSE(passwordMatches(stored, QStringLiteral("58361928")));
    EXPECT_FALSE(passwordMatches(stored, QStringLiteral("58361927 ")));
    EXPECT_FALSE(passwordMatches(stored, QString()));
    EXPECT_FALSE(passwordMatches(stored, stored)) << "the stored value itself is no password";
    EXPECT_NE(stored, hashPassword(QStringLiteral("58361927"))) << "every hash has its own salt";
    const QString chinese = hashPassword(QStringLiteral("密码一二"));
    EXPECT_TRUE(passwordMatches(chinese, QStringLiteral("密码一二")));
    EXPECT_FALSE(passwordMatches(chinese, QStringLiteral("密码一")));
}

TEST(PasswordHash, StoredValuesOfEveryShape)
{
    // A well-formed key, so that a case using it fails for the one field its name tells of.
    const QString key = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");   // 32 zero bytes
    struct Case {
        const char *name;
        QString stored;
        QString entered;
        bool matches;
    };
    const Case cases[] = {
        {"clear text of an earlier installation", "abc123", "abc123", true},
        {"clear text compares case and all", "abc123", "ABC123", false},
        {"clear text with a blank is another text", "abc123", "abc123 ", false},
        {"empty stored value matches nothing typed", "", "x", false},
        {"hash without its key field", "$pbkdf2-sha256$10$AAAA", "x", false},
        {"hash with an extra field", "$pbkdf2-sha256$10$AAAA$" + key + "$x", "x", false},
        {"zero rounds", "$pbkdf2-sha256$0$AAAA$" + key, "x", false},
        {"rounds past the bound", "$pbkdf2-sha256$100001$AAAA$" + key, "x", false},
        {"rounds not a number", "$pbkdf2-sha256$ten$AAAA$" + key, "x", false},
        {"salt not base64", "$pbkdf2-sha256$10$A*A!$" + key, "x", false},
        {"key too short", "$pbkdf2-sha256$10$AAAA$AAAA", "x", false},
        {"empty salt", "$pbkdf2-sha256$10$$" + key, "x", false},
        {"the mark alone", "$pbkdf2-sha256$", "$pbkdf2-sha256$", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passwordMatches(c.stored, c.entered), c.matches) << c.name;
}

TEST(PasswordHash, HashKeepsItsOwnRoundCount)
{
    // Three rounds put a known field into the text, which the replacement below can find.
    const QString stored = hashPassword(QStringLiteral("pw"), 3);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$pbkdf2-sha256$3$")));
    EXPECT_TRUE(passwordMatches(stored, QStringLiteral("pw")));
    QString otherRounds = stored;
    // The key was derived with 3 rounds; read as 4 rounds, the same password gives another key, so
    // the stored count must take part in the check.
    otherRounds.replace(QStringLiteral("$3$"), QStringLiteral("$4$"));
    EXPECT_FALSE(passwordMatches(otherRounds, QStringLiteral("pw")));
}

} // namespace
} // namespace users
