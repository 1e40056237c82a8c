#include "platform/access_database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace platform {

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("zemlor-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

namespace {

// A new database gets its tables and first rows in one transaction.
bool makeTables(QSqlDatabase &db, const DatabaseSchema &schema, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const QString &statement : schema.statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if ((schema.seed && !schema.seed(db, error)) || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<AccessDatabase> AccessDatabase::open(const QString &path, const DatabaseSchema &schema, QString *error)
{
    const bool existed = QFileInfo(path).isFile();
    if (!existed)
        QDir().mkpath(QFileInfo(path).path());
    const QString name = nextConnectionName();
    std::unique_ptr<AccessDatabase> result(new AccessDatabase(name, path));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            failure = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + db.lastError().text();
        else if (!existed && !makeTables(db, schema, &failure))
            db.close();
    }
    if (failure.isEmpty())
        return result;
    if (error)
        *error = failure;
    result.reset();
    // A database left without its tables would be taken as made at the next opening.
    if (!existed)
        QFile::remove(path);
    return nullptr;
}

AccessDatabase::~AccessDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase AccessDatabase::database() const
{
    return QSqlDatabase::database(connection_, false);
}

DatabaseSchema userDataSchema()
{
    return DatabaseSchema{{
        QStringLiteral("CREATE TABLE UserT (pName TEXT, pPassword TEXT, pLevel INTEGER)"),
        QStringLiteral("CREATE TABLE PassUN (FunID TEXT PRIMARY KEY, Fun INTEGER)"),
        QStringLiteral("INSERT INTO PassUN (FunID, Fun) VALUES ('1', 0)"),
        QStringLiteral("CREATE TABLE Server (IP TEXT, Name TEXT)"),
        QStringLiteral("INSERT INTO Server (IP, Name) VALUES ('127.0.0.1', 'Localhost')"),
    }, {}};
}

DatabaseSchema pictureLibrarySchema()
{
    return DatabaseSchema{{
        QStringLiteral("CREATE TABLE PData (ID INTEGER PRIMARY KEY, Folder INTEGER, pic BLOB, Ext TEXT)"),
    }, {}};
}

} // namespace platform
