#include "records/users/user_table.h"

#include "platform/access_database.h"
#include "records/users/name_key.h"
#include "records/users/password_hash.h"
#include "records/users/user_settings.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace users {

namespace {

// Where an operation gets its connection: the kept one when there is one, else a new opening.
struct Source {
    const QString &path;
    const platform::DatabaseSchema &schema;
    const std::shared_ptr<platform::AccessDatabase> &kept;
    platform::Language language;
};

struct Connection {
    std::shared_ptr<platform::AccessDatabase> db;
    DataError error;
};

Connection openNew(const QString &path, const platform::DatabaseSchema &schema, platform::Language language)
{
    Connection c;
    c.db = platform::AccessDatabase::open(path, schema, language, &c.error);
    if (!c.db && c.error.isEmpty())
        c.error = platform::zhEn(language, "无法打开 ", "cannot open ") + path;
    return c;
}

Connection connect(const Source &from)
{
    if (from.kept)
        return {from.kept, {}};
    return openNew(from.path, from.schema, from.language);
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

// The rows of one name, trimmed on both sides, in table order. The table is small: the rows are
// matched here, where the trimming is Qt's, not the database's.
std::expected<std::vector<Row>, DataError> rowsNamed(const Source &from, const QString &name)
{
    Connection c = connect(from);
    if (!c.db)
        return std::unexpected(c.error);
    std::vector<Row> rows;
    DataError error;
    {
        QSqlQuery query(c.db->database());
        if (!run(query, QStringLiteral("SELECT rowid, pName, pPassword, pLevel FROM UserT ORDER BY rowid"), {}, &error))
            return std::unexpected(error);
        const QString wanted = name.trimmed();
        while (query.next())
            if (query.value(1).toString().trimmed() == wanted)
                rows.push_back({query.value(0).toLongLong(), query.value(2).toString(), query.value(3)});
    }
    return rows;
}

uint8_t levelByte(const QVariant &stored)
{
    bool ok = false;
    const qlonglong level = stored.toLongLong(&ok);
    return ok && level >= 0 && level <= 255 ? static_cast<uint8_t>(level) : uint8_t{255};
}

bool execute(const Source &from, const QString &statement, const QVariantList &values)
{
    Connection c = connect(from);
    if (!c.db)
        return false;
    QSqlQuery query(c.db->database());
    DataError error;
    return run(query, statement, values, &error);
}

// One statement per row, in one transaction; values gives each row's bound values.
bool runForRows(const Source &from, const std::vector<qint64> &rowIds,
                const QString &statement, const std::function<QVariantList(qint64 rowId)> &values)
{
    if (rowIds.empty())
        return true;
    Connection c = connect(from);
    if (!c.db)
        return false;
    QSqlDatabase db = c.db->database();
    if (!db.transaction())
        return false;
    DataError error;
    for (const qint64 rowId : rowIds) {
        QSqlQuery query(db);
        if (!run(query, statement, values(rowId), &error)) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Sets the password of the given rows, hashed.
bool setPasswords(const Source &from, const std::vector<qint64> &rowIds, const QString &password)
{
    return runForRows(from, rowIds, QStringLiteral("UPDATE UserT SET pPassword = ? WHERE rowid = ?"),
                      [&password](qint64 rowId) { return QVariantList{hashPassword(password), rowId}; });
}

} // namespace

platform::DatabaseSchema userDatabaseSchema(const UserSettings &settings)
{
    platform::DatabaseSchema schema = platform::userDataSchema();
    const QString name = settings.initialUser.trimmed();
    const QString password = settings.initialPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return schema;
    // Whenever the table is empty, not only when the database is new: an installation whose table
    // an earlier build left empty could otherwise never log in above level 0.
    schema.seed = [name, password](const QSqlDatabase &db, QString *error) {
        QSqlQuery count(db);
        if (!run(count, QStringLiteral("SELECT COUNT(*) FROM UserT"), {}, error) || !count.next())
            return false;
        if (count.value(0).toLongLong() > 0)
            return true;
        QSqlQuery query(db);
        return run(query, QStringLiteral("INSERT INTO UserT (pName, pPassword, pLevel) VALUES (?, ?, 5)"),
                   {name, hashPassword(password)}, error);
    };
    return schema;
}

UserTable UserTable::keptOpen() const
{
    UserTable copy = *this;
    copy.kept_ = openNew(path_, schema_, language_).db;
    return copy;
}

std::expected<void, DataError> UserTable::ensureDatabase() const
{
    Connection c = connect({path_, schema_, kept_, language_});
    if (!c.db)
        return std::unexpected(c.error);
    return {};
}

std::expected<QStringList, DataError> UserTable::GetUserList() const
{
    Connection c = connect({path_, schema_, kept_, language_});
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
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return std::unexpected(rows.error());
    return rows->size() == 1;
}

std::expected<bool, DataError> UserTable::NameInUse(const QString &name) const
{
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return std::unexpected(rows.error());
    return !rows->empty();
}

std::expected<bool, DataError> UserTable::NameLikeOneInUse(const QString &name) const
{
    const auto names = GetUserList();
    if (!names)
        return std::unexpected(names.error());
    const QString key = userNameKey(name);
    for (const QString &existing : *names)
        if (userNameKey(existing) == key)
            return true;
    return false;
}

std::expected<bool, DataError> UserTable::CheckUserPassword(const QString &name, const QString &password) const
{
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return std::unexpected(rows.error());
    return !rows->empty() && passwordMatches(rows->front().password, password);
}

std::expected<uint8_t, DataError> UserTable::ReturnType(const QString &name) const
{
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return std::unexpected(rows.error());
    return rows->size() == 1 ? levelByte(rows->front().level) : uint8_t{0};
}

bool UserTable::AddUser(const QString &name, const QString &password, int level) const
{
    return execute({path_, schema_, kept_, language_}, QStringLiteral("INSERT INTO UserT (pName, pPassword, pLevel) VALUES (?, ?, ?)"),
                   {name.trimmed(), hashPassword(password), level});
}

bool UserTable::DeleteUser(const QString &name) const
{
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return false;
    std::vector<qint64> rowIds;
    for (const Row &row : *rows)
        rowIds.push_back(row.rowId);
    return runForRows({path_, schema_, kept_, language_}, rowIds, QStringLiteral("DELETE FROM UserT WHERE rowid = ?"),
                      [](qint64 rowId) { return QVariantList{rowId}; });
}

bool UserTable::EditUserPassword(const QString &name, const QString &oldPassword, const QString &newPassword) const
{
    // A hash cannot be matched inside the statement: the rows are matched here and set by rowid.
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return false;
    std::vector<qint64> matching;
    for (const Row &row : *rows)
        if (passwordMatches(row.password, oldPassword))
            matching.push_back(row.rowId);
    return setPasswords({path_, schema_, kept_, language_}, matching, newPassword);
}

bool UserTable::RehashClearPassword(const QString &name, const QString &password) const
{
    const auto rows = rowsNamed({path_, schema_, kept_, language_}, name);
    if (!rows)
        return false;
    std::vector<qint64> clear;
    for (const Row &row : *rows)
        if (!isHashed(row.password) && passwordMatches(row.password, password))
            clear.push_back(row.rowId);
    return setPasswords({path_, schema_, kept_, language_}, clear, password);
}

void UserTable::PassManageChange(int index) const
{
    execute({path_, schema_, kept_, language_}, QStringLiteral("UPDATE PassUN SET Fun = ? WHERE FunID = ?"), {index, QStringLiteral("1")});
}

qint64 loginWaitIdOf(const QString &nameKey)
{
    // Stable across runs and builds, unlike qHash; 2 and up, clear of the row over all names.
    const QByteArray digest = QCryptographicHash::hash(nameKey.toUtf8(), QCryptographicHash::Sha256);
    quint64 id = 0;
    for (int i = 0; i < 8; ++i)
        id = (id << 8) | static_cast<uint8_t>(digest.at(i));
    id &= 0x3FFFFFFFFFFFFFFFULL;
    return static_cast<qint64>(id) + 2;
}

std::expected<StoredLoginWait, DataError> UserTable::readLoginWait(qint64 id) const
{
    Connection c = connect({path_, schema_, kept_, language_});
    if (!c.db)
        return std::unexpected(c.error);
    QSqlQuery query(c.db->database());
    DataError error;
    if (!run(query, QStringLiteral("SELECT Failures, AllowedFrom FROM LoginWait WHERE ID = ?"), {id}, &error))
        return std::unexpected(error);
    if (!query.next())
        return StoredLoginWait{};
    return StoredLoginWait{query.value(0).toInt(), query.value(1).toLongLong()};
}

bool UserTable::writeLoginWait(const StoredLoginWait &wait, qint64 id) const
{
    return execute({path_, schema_, kept_, language_}, QStringLiteral("INSERT OR REPLACE INTO LoginWait (ID, Failures, AllowedFrom) VALUES (?, ?, ?)"),
                   {id, wait.failures, wait.allowedFromMs});
}

} // namespace users
