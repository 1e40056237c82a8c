// The link-server hosts of table Server in UseData.mdb: a name the operator picks, and its IP.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace link_client {

// The IP of the first row whose Name is exactly name; empty when there is none or the table
// can't be read. The name is bound, never spliced into the statement.
std::optional<QString> lookUpServerHost(const QSqlDatabase &database, const QString &name);

} // namespace link_client
