/*
 * Looks up one IP with a prepared query, run and read within a single call.
 */
#include "shell/link_client/server_hosts.h"

#include <QSqlQuery>
#include <QVariant>

namespace link_client {

std::optional<QString> lookUpServerHost(const QSqlDatabase &database, const QString &name)
{
    QSqlQuery query(database);
    if (!query.prepare(QStringLiteral("SELECT IP FROM Server WHERE Name = ?")))
        return std::nullopt;
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return std::nullopt;
    // A NULL IP comes back as an empty string, not as nullopt.
    return query.value(0).toString();
}

} // namespace link_client
