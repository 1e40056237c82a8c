/*
 * Opens SQLite files and brings them up to a schema. An absent file is first built under a
 * temporary name and renamed; the file at the path is then opened and given the tables it lacks,
 * and the schema's seed runs in the same transaction. Qt registers each connection under a name,
 * and AccessDatabase holds only that name and the path; its destructor closes and removes the
 * connection.
 */
#include "platform/access_database.h"

#include "platform/plain_file.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

QString nextConnectionName()
{
    // fetchAndAddRelaxed gives the old value, so the names run zemlor-db-0, zemlor-db-1 and on.
    // They must differ, since addDatabase with a name in use replaces that connection.
    static QAtomicInt counter;
    return QStringLiteral("zemlor-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

namespace {

QString sqlError(const QSqlDatabase &db, const QSqlQuery &query)
{
    const QString text = query.lastError().text();
    return text.isEmpty() ? db.lastError().text() : text;
}

// The missing tables with their first rows and the seed's rows, in one transaction.
bool completeTables(QSqlDatabase &db, const DatabaseSchema &schema, QString *error)
{
    // Tables are matched by name alone, without case as in SQLite, so a column added to a create
    // statement does not reach a file that already has the table.
    const QStringList present = db.tables(QSql::Tables);
    std::vector<const DatabaseTable *> missing;
    for (const DatabaseTable &table : schema.tables)
        if (!present.contains(table.name, Qt::CaseInsensitive))
            missing.push_back(&table);
    if (missing.empty() && !schema.seed)
        return true;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // First rows go in only with their table: a file with all of userDataSchema's tables but
    // LoginWait runs two statements here, the create and its one insert, and the other tables keep
    // the rows they have.
    for (const DatabaseTable *table : missing) {
        QStringList statements{table->create};
        statements += table->firstRows;
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                *error = sqlError(db, query);
                db.rollback();
                return false;
            }
        }
    }
    // The seed runs before the commit, so it sees the new tables, and its rows are undone with
    // them on failure. A text it set is kept; the driver's only fills an empty one.
    if ((schema.seed && !schema.seed(db, error)) || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Makes the database in a file of its own; true when its tables and rows are all in it.
bool makeDatabase(const QString &path, const DatabaseSchema &schema, Language language, QString *error)
{
    const QString name = nextConnectionName();
    bool made = false;
    {
        // The handle has to be gone before removeDatabase, which otherwise finds the connection in
        // use; hence the inner block. Closing also finishes the file before makeMissing renames
        // it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            *error = zhEn(language, "无法创建 %1: %2", "cannot make %1: %2").arg(path, db.lastError().text());
        else
            made = completeTables(db, schema, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return made;
}

} // namespace

std::unique_ptr<AccessDatabase> AccessDatabase::open(const QString &path, const DatabaseSchema &schema)
{
    QString unused;
    return open(path, schema, Language::English, &unused);
}

namespace {

// A link planted at the database's name, or at the folder it lies in (RunDat made a link), would
// have the database written into its target; a FIFO there would hold the opening for ever. Both
// are refused, with the name.
QString plainnessFailure(const QString &path, Language language)
{
    const QString folder = QFileInfo(path).path();
    if (QFileInfo(folder).isSymLink())
        return zhEn(language, "无法打开 %1: 所在的目录是链接", "cannot open %1: its folder is a link").arg(path);
    if (plainFileAt(path) == PlainFile::NotRegular)
        return zhEn(language, "无法打开 %1: 不是普通文件 (链接、管道或设备)",
                    "cannot open %1: no regular file (a link, FIFO or device)").arg(path);
    return {};
}

} // namespace

bool AccessDatabase::makeMissing(const QString &path, const DatabaseSchema &schema, Language language, QString *error)
{
    if (const QString refused = plainnessFailure(path, language); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    if (plainFileAt(path) == PlainFile::Regular)
        return true;
    QString failure;
    QDir().mkpath(QFileInfo(path).path());
    // One fixed name: what a kill left of an earlier try is made again, never piled up.
    const QString making = path + QStringLiteral(".making");
    QFile::remove(making);
    // SQLite takes a journal beside a database of the same name as an unfinished change and rolls
    // it back on opening, so a leftover one must not meet the new file.
    QFile::remove(making + QStringLiteral("-journal"));
    if (makeDatabase(making, schema, language, &failure)) {
        // A schema without tables leaves SQLite nothing to write: an empty file is its database.
        if (!QFileInfo::exists(making)) {
            QFile empty(making);
            if (!empty.open(QIODevice::WriteOnly))
                failure = zhEn(language, "无法创建 %1: %2", "cannot make %1: %2").arg(making, empty.errorString());
        }
    }
    if (failure.isEmpty()) {
        if (std::rename(QFile::encodeName(making).constData(), QFile::encodeName(path).constData()) != 0)
            failure = zhEn(language, "无法重命名 %1: %2", "cannot rename %1: %2")
                          .arg(making, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (failure.isEmpty())
        return true;
    QFile::remove(making);
    if (error)
        *error = failure;
    return false;
}

std::unique_ptr<AccessDatabase> AccessDatabase::open(const QString &path, const DatabaseSchema &schema, Language language,
                                                     QString *error)
{
    // A file made just now goes through completeTables again below: its tables are found present,
    // but the seed runs a second time, so a seed must add only what is missing.
    if (!makeMissing(path, schema, language, error))
        return nullptr;
    QString failure;
    const QString name = nextConnectionName();
    // Made before the connection is added, so that its destructor removes the name on failure too.
    // By then the inner block has dropped its handle.
    std::unique_ptr<AccessDatabase> result(new AccessDatabase(name, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            failure = zhEn(language, "无法打开 %1: %2", "cannot open %1: %2").arg(path, db.lastError().text());
        else if (!completeTables(db, schema, &failure))
            db.close();
    }
    if (failure.isEmpty())
        return result;
    if (error)
        *error = failure;
    return nullptr;
}

AccessDatabase::~AccessDatabase()
{
    {
        // false keeps the lookup from opening a closed connection. Handles and queries taken from
        // database() must be gone by now, since removeDatabase needs the connection unused.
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
        {QStringLiteral("UserT"), QStringLiteral("CREATE TABLE UserT (pName TEXT, pPassword TEXT, pLevel INTEGER)"), {}},
        {QStringLiteral("PassUN"), QStringLiteral("CREATE TABLE PassUN (FunID TEXT PRIMARY KEY, Fun INTEGER)"),
         {QStringLiteral("INSERT INTO PassUN (FunID, Fun) VALUES ('1', 0)")}},
        {QStringLiteral("Server"), QStringLiteral("CREATE TABLE Server (IP TEXT, Name TEXT)"),
         {QStringLiteral("INSERT INTO Server (IP, Name) VALUES ('127.0.0.1', 'Localhost')")}},
        // Failed logins in a row and when the next may be tried: the wait outlives a restart.
        {QStringLiteral("LoginWait"),
         QStringLiteral("CREATE TABLE LoginWait (ID INTEGER PRIMARY KEY, Failures INTEGER, AllowedFrom INTEGER)"),
         {QStringLiteral("INSERT INTO LoginWait (ID, Failures, AllowedFrom) VALUES (1, 0, 0)")}},
    }, {}};
}

// With no seed, a file that already has PData is opened without a transaction. ID is SQLite's own
// row number, so an insert that leaves it out is given one.
DatabaseSchema pictureLibrarySchema()
{
    return DatabaseSchema{{
        {QStringLiteral("PData"),
         QStringLiteral("CREATE TABLE PData (ID INTEGER PRIMARY KEY, Folder INTEGER, pic BLOB, Ext TEXT)"), {}},
    }, {}};
}

} // namespace platform
