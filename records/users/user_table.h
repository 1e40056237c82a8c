// Table UserT and the password switch of UseData.mdb. Every operation opens its own connection,
// runs one statement with bound values and closes it again.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>

namespace users {

// A failed check or list: the data access layer's text, and nothing changed.
using DataError = QString;

class UserTable {
public:
    explicit UserTable(QString databasePath) : path_(std::move(databasePath)) {}

    // Every pName in table order.
    std::expected<QStringList, DataError> GetUserList() const;
    // True when exactly one row has this name: two rows of one name count as none.
    std::expected<bool, DataError> CheckUserName(const QString &name) const;
    // The first row of this name holds a password matching the entered one; false without a row.
    std::expected<bool, DataError> CheckUserPassword(const QString &name, const QString &password) const;
    // The row's level when exactly one row has this name, else 0. A stored value that does not fit
    // a byte reads as 255, nobody, rather than wrapping onto a real level.
    std::expected<uint8_t, DataError> ReturnType(const QString &name) const;
    // The password is stored hashed. False on any database error.
    bool AddUser(const QString &name, const QString &password, int level) const;
    bool DeleteUser(const QString &name) const;
    // Stores the new password, hashed, in every row of this name whose password matches the old
    // one. True when the statements ran, also when no row matched.
    bool EditUserPassword(const QString &name, const QString &oldPassword, const QString &newPassword) const;
    // Fun of the PassUN row whose FunID is "1"; errors are ignored.
    void PassManageChange(int index) const;

    const QString &path() const { return path_; }

private:
    QString path_;
};

} // namespace users
