/*
 * Reads one table of a record database over a connection of its own and fills the grid from it.
 * All rows are first gathered in memory, and the grid is changed after the last one was read
 * without error, so a failed load leaves it as it was. Buffer rows go through bufferRow, which
 * checks and formats their words, while alarm fields are copied as text; both end in putRows. Each
 * query sits in an inner block, so it is gone before ReadConnection removes the connection it
 * used.
 */
#include "record_viewer/record_view/sqlite_loading.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>
#include <vector>

namespace dabrin {

namespace {

// A read-only connection of its own, removed when this goes: nothing is ever written to a
// record database.
class ReadConnection {
public:
    // Qt replaces a connection when another is added under its name, hence a fresh name for each
    // object. A failed open throws nothing; the caller has to ask isOpen.
    explicit ReadConnection(const QString &path) : name_(nextName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // Options take effect at open, so they have to be set before it. Read-only mode also makes
        // a missing file fail instead of being created as an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        open_ = db.open();
    }
    ~ReadConnection()
    {
        {
            // The inner block destroys this handle before removeDatabase, which expects no handle
            // to be left in use. The false keeps the lookup from reopening a connection that
            // failed to open.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would remove the same connection name a second time, while the other object may still
    // be using it.
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

private:
    static QString nextName()
    {
        static QAtomicInt counter;
        // The atomic step gives different numbers even to threads that connect at the same moment.
        return QStringLiteral("dabrin-read-%1").arg(counter.fetchAndAddRelaxed(1));
    }
    QString name_;
    bool open_ = false;
};

// Field indexes by name; nullopt when one is missing.
std::optional<std::vector<int>> fieldIndexes(const QSqlRecord &record, const QStringList &names)
{
    // The indexes follow the order of names, not of the table, so "select *" works with whatever
    // column order the table has.
    std::vector<int> indexes;
    for (const QString &name : names) {
        const int i = record.indexOf(name);
        if (i < 0)
            return std::nullopt;
        indexes.push_back(i);
    }
    return indexes;
}

QStringList bufferFields()
{
    // The order fixes the positions bufferRow uses: ID at 0, N1 and N2 at 1 and 2, and the words
    // N3..N12 at 3..12.
    QStringList names{QStringLiteral("ID"), QStringLiteral("N1"), QStringLiteral("N2")};
    for (int k = 3; k <= 12; ++k)
        names << QStringLiteral("N%1").arg(k);
    return names;
}

std::optional<QStringList> bufferRow(const QSqlQuery &query, const std::vector<int> &at, DisplayFormat format)
{
    RecordWords words{};
    std::array<int64_t, kRecordWords> values{};
    for (int k = 0; k < kRecordWords; ++k) {
        const auto value = valueFromText(query.value(at[3 + static_cast<size_t>(k)]).toString());
        // One unreadable word gives up the row, and the caller then gives up the whole table.
        if (!value)
            return std::nullopt;
        values[static_cast<size_t>(k)] = *value;
        // The 32-bit formats join the words a panel register holds: the low 16 bits.
        words[static_cast<size_t>(k)] = static_cast<uint16_t>(*value);
    }
    QStringList row{QString::number(query.value(at[0]).toLongLong()), query.value(at[1]).toString(),
                    query.value(at[2]).toString()};
    // A stored 70000 is word 4464 here (70000 - 65536). The 16-bit formats get 70000 put back
    // below, the wide ones keep what the joined words give.
    QStringList texts = formatWords(words, format);
    // A panel may store a value wider than a register; the 16-bit formats show it as stored
    // rather than refuse the table.
    if (!isWide(format))
        for (int k = 0; k < kRecordWords; ++k)
            if (const int64_t v = values[static_cast<size_t>(k)]; v < -32768 || v > 65535)
                texts[k] = QString::number(v);
    row << texts;
    return row;
}

void putRows(RecordGrid &grid, const std::vector<QStringList> &rows)
{
    // One row more than the records, for the titles in row 0. A shorter table cuts off the rows
    // left from a longer one.
    grid.resize(grid.columnCount(), static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCell(c, static_cast<int>(r) + 1, rows[r][c]);
    grid.setRecords(static_cast<int>(rows.size()));
}

} // namespace

SqliteLoad loadSqliteBuffer(RecordGrid &grid, const QString &path, int buffer, DisplayFormat format,
                            const ColumnTitles &titles, Language language)
{
    if (buffer < 1 || buffer > kSqliteBuffers)
        return SqliteLoad::Failed;
    ReadConnection connection(path);
    if (!connection.isOpen())
        return SqliteLoad::Failed;
    std::vector<QStringList> rows;
    {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        // The table name is one of our twelve; no outside text reaches the statement.
        if (!query.exec(QStringLiteral("select * from Buffer%1").arg(buffer)))
            return SqliteLoad::Failed;
        // Looked up before the first row, so an empty table that lacks a column counts as Failed,
        // not as Empty.
        const auto at = fieldIndexes(query.record(), bufferFields());
        if (!at)
            return SqliteLoad::Failed;
        while (query.next()) {
            auto row = bufferRow(query, *at, format);
            if (!row)
                return SqliteLoad::Failed;
            rows.push_back(std::move(*row));
        }
        // next() returns false at the end of the table and on an error alike; lastError tells a
        // complete table from a broken-off one.
        if (query.lastError().isValid())
            return SqliteLoad::Failed;
    }
    if (rows.empty())
        return SqliteLoad::Empty;
    // The layout comes first because putRows keeps the grid's column count, and setCell would drop
    // cells beyond it.
    setBufferLayout(grid, format, titles, language);
    putRows(grid, rows);
    return SqliteLoad::Loaded;
}

SqliteLoad loadSqliteAlarms(RecordGrid &grid, const QString &path)
{
    ReadConnection connection(path);
    if (!connection.isOpen())
        return SqliteLoad::Failed;
    std::vector<QStringList> rows;
    {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select * from Ldata")))
            return SqliteLoad::Failed;
        const auto at = fieldIndexes(query.record(), {QStringLiteral("ID"), QStringLiteral("N0"),
                                                      QStringLiteral("N1"), QStringLiteral("N2")});
        if (!at)
            return SqliteLoad::Failed;
        while (query.next())
            rows.push_back({QString::number(query.value((*at)[0]).toLongLong()), query.value((*at)[1]).toString(),
                            query.value((*at)[2]).toString(), query.value((*at)[3]).toString()});
        if (query.lastError().isValid())
            return SqliteLoad::Failed;
    }
    // A table without rows is Loaded with 0 records here; Empty is not used for alarms.
    putRows(grid, rows);
    return SqliteLoad::Loaded;
}

} // namespace dabrin
