// Table UserT and the password switch of UseData.mdb. Every operation opens its own connection,
// runs one statement with bound values and closes it again, unless the table was kept open.
#pragma once

#include "platform/access_database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>

namespace users {

// A failed check or list: the data access layer's text, and nothing changed.
using DataError = QString;

struct UserSettings;

// Failed logins in a row and the wall-clock time (ms since the epoch) before which no login is
// tried, as table LoginWait holds them.
struct StoredLoginWait {
    int failures = 0;
    qint64 allowedFromMs = 0;
    bool operator==(const StoredLoginWait &) const = default;
};

// Row 1 of table LoginWait is the wait over names the table lacks; a user's own wait has the row loginWaitIdOf
// gives its name key, so that a table an earlier build kept still reads its row 1 as before.
inline constexpr qint64 kLoginWaitOverAll = 1;
qint64 loginWaitIdOf(const QString &nameKey);

// UseData.mdb's tables, and in a user table that is empty the super user (level 5) of the
// settings with its initial password hashed: without it an installation could never log in.
platform::DatabaseSchema userDatabaseSchema(const UserSettings &settings);

// Names are compared trimmed everywhere: the login trims what is typed, so "boss " and "boss" are
// one user, and a second spelling can never shadow the first.
class UserTable {
public:
    // A database that cannot be opened is reported in the language given.
    UserTable(QString databasePath, platform::Language language, platform::DatabaseSchema schema = platform::userDataSchema())
        : path_(std::move(databasePath)), schema_(std::move(schema)), language_(language)
    {
    }

    // A copy whose operations all run on one connection opened now, so that a sequence such as the
    // login's checks opens the database once; when that opening fails, each operation opens its
    // own as before and reports why.
    UserTable keptOpen() const;

    // Opens the database once, making it whole when it is missing and adding what it lacks: its
    // tables, and the first user in an empty user table.
    std::expected<void, DataError> ensureDatabase() const;

    // Every pName in table order.
    std::expected<QStringList, DataError> GetUserList() const;
    // True when exactly one row has this name: two rows of one name count as none.
    std::expected<bool, DataError> CheckUserName(const QString &name) const;
    // True when any row has this name.
    std::expected<bool, DataError> NameInUse(const QString &name) const;
    // True when any row's name differs from this one only in case or by look-alike letters.
    std::expected<bool, DataError> NameLikeOneInUse(const QString &name) const;
    // The first row of this name holds a password matching the entered one; false without a row.
    std::expected<bool, DataError> CheckUserPassword(const QString &name, const QString &password) const;
    // The row's level when exactly one row has this name, else 0. A stored value that does not fit
    // a byte reads as 255, nobody, rather than wrapping onto a real level.
    std::expected<uint8_t, DataError> ReturnType(const QString &name) const;
    // The password is stored hashed. False on any database error.
    bool AddUser(const QString &name, const QString &password, int level) const;
    // Every row of this name, so that two rows an earlier installation left can be removed.
    bool DeleteUser(const QString &name) const;
    // After a good login: rows of this name still holding the entered password in the clear get
    // it hashed. False when a statement failed; the login stands either way.
    bool RehashClearPassword(const QString &name, const QString &password) const;
    // Stores the new password, hashed, in every row of this name whose password matches the old
    // one. True when the statements ran, also when no row matched.
    bool EditUserPassword(const QString &name, const QString &oldPassword, const QString &newPassword) const;
    // Fun of the PassUN row whose FunID is "1"; errors are ignored.
    void PassManageChange(int index) const;

    // The login wait kept with the users, so that a restart does not end it.
    std::expected<StoredLoginWait, DataError> readLoginWait(qint64 id = kLoginWaitOverAll) const;
    bool writeLoginWait(const StoredLoginWait &wait, qint64 id = kLoginWaitOverAll) const;

    const QString &path() const { return path_; }

private:
    QString path_;
    platform::DatabaseSchema schema_;
    platform::Language language_;
    std::shared_ptr<platform::AccessDatabase> kept_;
};

} // namespace users
