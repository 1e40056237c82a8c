#include "records/users/user_table.h"

#include "platform/access_database.h"
#include "records/users/password_hash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <vector>

namespace users {

namespace {

struct Connection {
    std::unique_ptr<platform::AccessDatabase> db;
    DataError error;
};

Connection connect(const QString &path)
{
    Connection c;
    c.db = platform::AccessDatabase::open(path, platform::userDataSchema(), &c.error);
    if (!c.db && c.error.isEmpty())
        c.error = QStringLiteral("cannot open ") + path;
    return c;
}

// Runs one statement with its values bound in order.
bool run(QSqlQuery &query, const QString &statement, const QVariantList &values, DataError *error)
{
    if (!query.prepare(statement)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

struct Row {
    qint64 rowId = 0;
    QString password;
    QVariant level;
};

// The rows of one name, in table order.
std::expected<std::vector<Row>, DataError> rowsNamed(const QString &path, const QString &name)
{
    Connection c = connect(path);
    if (!c.db)
        return std::unexpected(c.error);
    std::vector<Row> rows;
    DataError error;
    {
        QSqlQuery query(c.db->database());
        if (!run(query, QStringLiteral("SELECT rowid, pPassword, pLevel FROM UserT WHERE pName = ? ORDER BY rowid"),
                 {name}, &error))
            return std::unexpected(error);
        while (query.next())
            rows.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2)});
    }
    return rows;
}

uint8_t levelByte(const QVariant &stored)
{
    bool ok = false;
    const qlonglong level = stored.toLongLong(&ok);
    return ok && level >= 0 && level <= 255 ? static_cast<uint8_t>(level) : uint8_t{255};
}

bool execute(const QString &path, const QString &statement, const QVariantList &values)
{
    Connection c = connect(path);
    if (!c.db)
        return false;
    QSqlQuery query(c.db->database());
    DataError error;
    return run(query, statement, values, &error);
}

} // namespace

std::expected<QStringList, DataError> UserTable::GetUserList() const
{
    Connection c = connect(path_);
    if (!c.db)
        return std::unexpected(c.error);
    QStringList names;
    DataError error;
    QSqlQuery query(c.db->database());
    if (!run(query, QStringLiteral("SELECT pName FROM UserT ORDER BY rowid"), {}, &error))
        return std::unexpected(error);
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::expected<bool, DataError> UserTable::CheckUserName(const QString &name) const
{
    const auto rows = rowsNamed(path_, name);
    if (!rows)
        return std::unexpected(rows.error());
    return rows->size() == 1;
}

std::expected<bool, DataError> UserTable::CheckUserPassword(const QString &name, const QString &password) const
{
    const auto rows = rowsNamed(path_, name);
    if (!rows)
        return std::unexpected(rows.error());
    return !rows->empty() && passwordMatches(rows->front().password, password);
}

std::expected<uint8_t, DataError> UserTable::ReturnType(const QString &name) const
{
    const auto rows = rowsNamed(path_, name);
    if (!rows)
        return std::unexpected(rows.error());
    return rows->size() == 1 ? levelByte(rows->front().level) : uint8_t{0};
}

bool UserTable::AddUser(const QString &name, const QString &password, int level) const
{
    return execute(path_, QStringLiteral("INSERT INTO UserT (pName, pPassword, pLevel) VALUES (?, ?, ?)"),
                   {name, hashPassword(password), level});
}

bool UserTable::DeleteUser(const QString &name) const
{
    return execute(path_, QStringLiteral("DELETE FROM UserT WHERE pName = ?"), {name});
}

bool UserTable::EditUserPassword(const QString &name, const QString &oldPassword, const QString &newPassword) const
{
    // A hash cannot be matched inside the statement: the rows are matched here and set by rowid.
    const auto rows = rowsNamed(path_, name);
    if (!rows)
        return false;
    Connection c = connect(path_);
    if (!c.db)
        return false;
    QSqlDatabase db = c.db->database();
    if (!db.transaction())
        return false;
    DataError error;
    for (const Row &row : *rows) {
        if (!passwordMatches(row.password, oldPassword))
            continue;
        QSqlQuery query(db);
        if (!run(query, QStringLiteral("UPDATE UserT SET pPassword = ? WHERE rowid = ?"),
                 {hashPassword(newPassword), row.rowId}, &error)) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

void UserTable::PassManageChange(int index) const
{
    execute(path_, QStringLiteral("UPDATE PassUN SET Fun = ? WHERE FunID = ?"), {index, QStringLiteral("1")});
}

} // namespace users
