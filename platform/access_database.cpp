#include "platform/access_database.h"

#include <QAtomicInt>
#include <QDir>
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

std::unique_ptr<AccessDatabase> AccessDatabase::open(const QString &path, const DatabaseSchema &schema, QString *error)
{
    const bool existed = QFileInfo(path).isFile();
    if (!existed)
        QDir().mkpath(QFileInfo(path).path());
    const QString name = nextConnectionName();
    std::unique_ptr<AccessDatabase> result(new AccessDatabase(name, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            return nullptr;
        }
        if (!existed) {
            for (const QString &statement : schema.statements) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    if (error)
                        *error = query.lastError().text();
                    return nullptr;
                }
            }
        }
    }
    return result;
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
    }};
}

DatabaseSchema pictureLibrarySchema()
{
    return DatabaseSchema{{
        QStringLiteral("CREATE TABLE PData (ID INTEGER PRIMARY KEY, Folder INTEGER, pic BLOB, Ext TEXT)"),
    }};
}

} // namespace platform
