// The Access databases of the programs, kept as SQLite files at the same paths and names.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

// Fixed statements that make a missing database: its tables and its first rows; then seed, when
// set, adds rows that need bound values (a hashed password), false with its text in error.
struct DatabaseSchema {
    QStringList statements;
    std::function<bool(const QSqlDatabase &db, QString *error)> seed;
};

// One open connection; closed and removed when this goes. Queries on it must bind their values.
class AccessDatabase {
public:
    // Opens the file, creating it with the schema when it does not exist. Empty on failure,
    // with the driver's text in error.
    static std::unique_ptr<AccessDatabase> open(const QString &path, const DatabaseSchema &schema,
                                                QString *error = nullptr);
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
