/*
 * Brings run options into their valid ranges, edits the rows of the Server host table, and
 * attaches a pair of database files to SQL Server over ODBC. HostEditor keeps a copy of the rows
 * and an edit state: startAdd or startEdit opens an edit, post checks the values and writes them
 * through ServerHostTable, and cancel drops the edit. Row numbers index that copy while the
 * database is addressed by rowid, so the copy is read again after a successful write. Database
 * errors are returned as text.
 */
#include "shell/run_options/run_options.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace run_options {

namespace {

QString errorOf(const QSqlQuery &query)
{
    return query.lastError().text();
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Four dotted numbers of 0..255, or a host name of letters, digits and hyphens between dots.
// Digits and dots alone are meant as an address, so "999.1.1.1" is no name either.
bool isHost(const QString &text)
{
    const QString host = text.trimmed();
    if (host.size() > 253)
        return false;
    const QStringList parts = host.split(QLatin1Char('.'));
    // Empty text counts as numeric here and then fails for want of four parts.
    const bool numeric = std::ranges::all_of(host, [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
    if (numeric) {
        return parts.size() == 4 && std::ranges::all_of(parts, [](const QString &part) {
                   bool ok = false;
                   // toInt yields 0 for a part that is no number, which would pass the limit, so
                   // ok is tested after it.
                   return !part.isEmpty() && part.size() <= 3 && part.toInt(&ok) <= 255 && ok;
               });
    }
    return std::ranges::all_of(parts, [](const QString &label) {
        const auto allowed = [](QChar c) { return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-'); };
        // An empty label comes from two dots in a row or a dot at either end, so "a..b" and
        // "host." are refused.
        return !label.isEmpty() && label.size() <= 63 && !label.startsWith(QLatin1Char('-'))
               && !label.endsWith(QLatin1Char('-')) && std::ranges::all_of(label, allowed);
    });
}

} // namespace

// Flags other than 1 become 0, so 2 and -1 both switch off; the port values move to the nearest
// limit, 0 to 1 and 70000 to 65535.
RunOptions clamped(RunOptions options)
{
    options.linkMode = options.linkMode == 1 ? 1 : 0;
    options.injStop = options.injStop == 1 ? 1 : 0;
    options.sqlModel = options.sqlModel == 1 ? 1 : 0;
    options.tcpStartPort = std::clamp(options.tcpStartPort, 1, 65535);
    options.injStopDV = std::clamp(options.injStopDV, 1, 65535);
    return options;
}

Enables enablesFor(const RunOptions &options)
{
    return {options.linkMode == 1, options.injStop == 1, options.sqlModel == 1};
}

// Exactly one of the two is true, whatever number the mode holds.
PortBoxes portBoxesFor(int linkMode)
{
    return {linkMode == 1, linkMode != 1};
}

std::expected<std::vector<HostRow>, QString> ServerHostTable::rows() const
{
    QSqlQuery query(database_);
    if (!query.exec(QStringLiteral("SELECT rowid, IP, Name FROM Server ORDER BY rowid")))
        return std::unexpected(errorOf(query));
    std::vector<HostRow> rows;
    while (query.next())
        rows.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

std::expected<int64_t, QString> ServerHostTable::append(const QString &ip, const QString &name) const
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("INSERT INTO Server (IP, Name) VALUES (?, ?)"));
    query.addBindValue(ip);
    query.addBindValue(name);
    if (!query.exec())
        return std::unexpected(errorOf(query));
    return query.lastInsertId().toLongLong();
}

std::expected<void, QString> ServerHostTable::update(int64_t id, const QString &ip, const QString &name) const
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE Server SET IP = ?, Name = ? WHERE rowid = ?"));
    query.addBindValue(ip);
    query.addBindValue(name);
    query.addBindValue(static_cast<qlonglong>(id));
    if (!query.exec())
        return std::unexpected(errorOf(query));
    // An UPDATE that matches no row is no SQL error, so a row deleted meanwhile shows only in this
    // count.
    if (query.numRowsAffected() != 1)
        return std::unexpected(QStringLiteral("The host row no longer exists"));
    return {};
}

// Removing an id that is already gone succeeds, unlike update.
std::expected<void, QString> ServerHostTable::remove(int64_t id) const
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("DELETE FROM Server WHERE rowid = ?"));
    query.addBindValue(static_cast<qlonglong>(id));
    if (!query.exec())
        return std::unexpected(errorOf(query));
    return {};
}

std::expected<void, QString> HostEditor::reload()
{
    auto rows = table_.rows();
    if (!rows)
        return std::unexpected(rows.error());
    // Replaced only after a successful query; on failure the former rows stay.
    rows_ = std::move(*rows);
    return {};
}

void HostEditor::startAdd()
{
    state_ = EditState::Inserting;
    editedRow_ = -1;
}

bool HostEditor::startEdit(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= rows_.size())
        return false;
    state_ = EditState::Editing;
    editedRow_ = row;
    return true;
}

// Refused values and failed writes leave the edit open, so the caller can correct them and post
// again.
PostResult HostEditor::post(const QString &ip, const QString &name)
{
    if (state_ == EditState::Browse)
        return {PostOutcome::Failed, QStringLiteral("Nothing is being edited"), -1};
    if (blank(ip) || blank(name))
        return {PostOutcome::EmptyValue, {}, editedRow_};
    if (!isHost(ip))
        return {PostOutcome::BadHost, ip.trimmed(), editedRow_};
    // Kept because the row's position may differ after the reload.
    int64_t id = 0;
    if (state_ == EditState::Inserting) {
        const auto added = table_.append(ip, name);
        if (!added)
            return {PostOutcome::Failed, added.error(), -1};
        id = *added;
    } else {
        id = rows_[static_cast<size_t>(editedRow_)].id;
        if (const auto updated = table_.update(id, ip, name); !updated)
            return {PostOutcome::Failed, updated.error(), editedRow_};
    }
    // Closed before the reload: the write has already succeeded, and with the edit still open a
    // second post after a failed reload would insert the row twice.
    state_ = EditState::Browse;
    editedRow_ = -1;
    // The grid shows what the database holds now, with the posted row current.
    if (const auto reloaded = reload(); !reloaded)
        return {PostOutcome::Failed, reloaded.error(), -1};
    const auto at = std::find_if(rows_.begin(), rows_.end(), [id](const HostRow &r) { return r.id == id; });
    return {PostOutcome::Posted, {}, at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin())};
}

void HostEditor::cancel()
{
    state_ = EditState::Browse;
    editedRow_ = -1;
}

// The reload keeps row numbers in step with the table, as the rows after the removed one move up.
std::expected<void, QString> HostEditor::remove(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= rows_.size())
        return std::unexpected(QStringLiteral("No host row is selected"));
    if (const auto removed = table_.remove(rows_[static_cast<size_t>(row)].id); !removed)
        return removed;
    return reload();
}

AttachFiles attachFilesFor(const QString &systemFolder)
{
    AttachFiles files;
    files.dataFile = systemFolder + QStringLiteral("/Orvex_Data.MDF");
    files.logFile = systemFolder + QStringLiteral("/Orvex_Log.LDF");
    return files;
}

std::expected<void, AttachFailure> attachRecordDatabase(const QString &connection, const AttachFiles &files)
{
    if (connection.trimmed().isEmpty())
        return std::unexpected(AttachFailure{AttachError::NotConfigured, {}});
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return std::unexpected(AttachFailure{AttachError::NoDriver, QStringLiteral("QODBC")});
    // The unique name keeps this connection from replacing another registered one.
    const QString name = QStringLiteral("sqlserver-attach-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Starts out as success; only a failing step below replaces it.
    std::expected<void, AttachFailure> result;
    {
        // The block ends the lives of the database and query objects first, because removeDatabase
        // expects that no object still uses the connection.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(connection);
        if (!database.open()) {
            result = std::unexpected(AttachFailure{AttachError::Connect, database.lastError().text()});
        } else {
            QSqlQuery query(database);
            // The placeholders are bound by position: database name, data file, log file. SQL
            // Server opens those paths itself, so they must be valid on its machine.
            query.prepare(QStringLiteral("{CALL sp_attach_db(?, ?, ?)}"));
            query.addBindValue(files.database);
            query.addBindValue(files.dataFile);
            query.addBindValue(files.logFile);
            if (!query.exec())
                result = std::unexpected(AttachFailure{AttachError::Statement, query.lastError().text()});
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace run_options
