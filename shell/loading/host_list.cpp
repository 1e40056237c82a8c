/*
 * Runs a select on either column and inserts only when it finds no row, so a host already listed
 * under its IP or name is not added again.
 */
#include "shell/loading/host_list.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace project {

std::expected<HostRow, QString> RememberHost(QSqlDatabase database, const QString &host)
{
    QSqlQuery find(database);
    find.prepare(QStringLiteral("SELECT 1 FROM Server WHERE IP = ? OR Name = ?"));
    find.addBindValue(host);
    find.addBindValue(host);
    // A failed lookup must end here; taken for "no row", it would lead to the insert.
    if (!find.exec())
        return std::unexpected(find.lastError().text());
    if (find.next())
        return HostRow::Known;
    QSqlQuery add(database);
    add.prepare(QStringLiteral("INSERT INTO Server (IP, Name) VALUES (?, ?)"));
    add.addBindValue(host);
    add.addBindValue(host);
    if (!add.exec())
        return std::unexpected(add.lastError().text());
    return HostRow::Added;
}

} // namespace project
