// The hosts once reached, table Server (IP, Name) of UseData.mdb.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <expected>

namespace project {

enum class HostRow { Known, Added };

// Looks for a row whose IP or Name is the host text and appends one with both set to it when
// there is none. The text only ever reaches the database as a bound value.
std::expected<HostRow, QString> RememberHost(QSqlDatabase database, const QString &host);

} // namespace project
