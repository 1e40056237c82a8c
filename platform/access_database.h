// The Access databases of the programs, kept as SQLite files at the same paths and names.
#pragma once

#include "platform/interface_language.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// One table of a database: the statement that makes it and the fixed rows it is made with.
struct DatabaseTable {
    QString name;
    QString create;
    QStringList firstRows;
};

// The tables a database must hold. seed, when set, runs at every opening after the tables are in
// and adds the rows that must be there and need bound values (a super user with a hashed
// password into an empty user table); it checks for itself what is missing, and returns false
// with its text in error.
struct DatabaseSchema {
    std::vector<DatabaseTable> tables;
    std::function<bool(const QSqlDatabase &db, QString *error)> seed;
};

// One open connection; closed and removed when this goes. Queries on it must bind their values.
class AccessDatabase {
public:
    // Opens the file. A missing one is made whole or not at all: its tables and seeded rows go
    // into a temporary file beside it that is renamed into place when they are all in, so that a
    // kill in the middle leaves no database without tables. An existing one gets the tables of
    // the schema it lacks, with their first rows, and what the seed adds. Empty on failure, with
    // why in error: the step that failed in the language given, then the driver's own text.
    static std::unique_ptr<AccessDatabase> open(const QString &path, const DatabaseSchema &schema, Language language,
                                                QString *error);
    // The same for a caller that only needs to know whether it opened.
    static std::unique_ptr<AccessDatabase> open(const QString &path, const DatabaseSchema &schema);
    // Only the making of a missing file, as open does it, for a caller that opens it later or on
    // another thread; true when the file is there. An existing file is left as it is.
    static bool makeMissing(const QString &path, const DatabaseSchema &schema, Language language, QString *error);
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase &) = delete;
    AccessDatabase &operator=(const AccessDatabase &) = delete;

    QSqlDatabase database() const;
    const QString &path() const { return path_; }

private:
    AccessDatabase(QString connection, QString path) : connection_(std::move(connection)), path_(std::move(path)) {}
    QString connection_;
    QString path_;
};

// The schemas of the databases that more than one part of a program opens.
DatabaseSchema userDataSchema();      // RunDat/UseData.mdb: users, password switch, server hosts
DatabaseSchema pictureLibrarySchema(); // Vostrel.Dat: the built-in pictures

} // namespace platform
