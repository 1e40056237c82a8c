/*
 * Looks up and replaces the rows of velno over the one connection that open() hands to the store.
 * Both look-ups sort by rowid and take the first hit, so among duplicates the earliest row wins,
 * and replaceRows() inserts in the order of its vector. A driver error comes back as the
 * unexpected text, while an empty optional is a normal answer: there is nothing to write.
 */
#include "records/lookup_table/lookup_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace lookup {

// No key or unique constraint is declared, so ID, N0 and N1 may each repeat.
platform::DatabaseSchema lookupSchema()
{
    return platform::DatabaseSchema{
        {{QStringLiteral("velno"), QStringLiteral("CREATE TABLE velno (ID TEXT, N0 TEXT, N1 INTEGER)"), {}}}, {}};
}

std::expected<std::unique_ptr<LookupStore>, QString> LookupStore::open(const QString &path, platform::Language language)
{
    QString error;
    auto db = platform::AccessDatabase::open(path, lookupSchema(), language, &error);
    if (db == nullptr)
        return std::unexpected(error);
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<LookupStore>(new LookupStore(std::move(db)));
}

std::expected<std::optional<int32_t>, QString> LookupStore::numberFor(const QString &text) const
{
    QSqlQuery q(db_->database());
    q.prepare(QStringLiteral("SELECT N1 FROM velno WHERE N0 = ? ORDER BY rowid"));
    q.addBindValue(text);
    if (!q.exec())
        return std::unexpected(q.lastError().text());
    // With the rows ("A", blank) and ("A", 7) in this order, "A" gives an empty optional: the
    // first row decides and 7 is not looked at.
    if (!q.next())
        return std::optional<int32_t>{};
    // A row whose number cell was blank is found but has no number to write.
    if (q.value(0).isNull())
        return std::optional<int32_t>{};
    return std::optional<int32_t>(static_cast<int32_t>(q.value(0).toLongLong()));
}

std::expected<std::optional<QString>, QString> LookupStore::textFor(int32_t number) const
{
    QSqlQuery q(db_->database());
    q.prepare(QStringLiteral("SELECT N0 FROM velno WHERE N1 = ? ORDER BY rowid"));
    // Rows with a NULL N1 cannot match here, since in SQL a comparison with NULL is not true.
    q.addBindValue(static_cast<qlonglong>(number));
    if (!q.exec())
        return std::unexpected(q.lastError().text());
    if (!q.next())
        return std::optional<QString>{};
    return std::optional<QString>(q.value(0).toString());
}

std::expected<void, QString> LookupStore::replaceRows(const std::vector<LookupRow> &rows,
                                                      const std::function<void(size_t done, size_t total)> &progress)
{
    QSqlDatabase db = db_->database();
    if (!db.transaction())
        return std::unexpected(db.lastError().text());
    auto fail = [&db](const QSqlQuery &q) {
        const QString text = q.lastError().text();
        db.rollback();
        return std::unexpected(text);
    };
    QSqlQuery clear(db);
    if (!clear.exec(QStringLiteral("DELETE FROM velno")))
        return fail(clear);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO velno (ID, N0, N1) VALUES (?, ?, ?)"));
    for (const LookupRow &row : rows) {
        insert.addBindValue(row.id);
        insert.addBindValue(row.text);
        // A typed but null QVariant is bound as SQL NULL, which numberFor() and rows() recognise
        // by isNull(); a 0 here would turn a blank cell into a number.
        insert.addBindValue(row.number ? QVariant(static_cast<qlonglong>(*row.number)) : QVariant(QMetaType(QMetaType::LongLong)));
        if (!insert.exec())
            return fail(insert);
        // The address within the vector's contiguous storage gives the row's index. 600 rows
        // report at 256, 512 and 600, the last one still before the commit; an empty vector clears
        // the table and reports nothing.
        const size_t done = static_cast<size_t>(&row - rows.data()) + 1;
        if (progress && (done % 256 == 0 || done == rows.size()))
            progress(done, rows.size());
    }
    if (!db.commit()) {
        // The text is taken before the rollback, which may replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        return std::unexpected(text);
    }
    return {};
}

std::expected<std::vector<LookupRow>, QString> LookupStore::rows() const
{
    QSqlQuery q(db_->database());
    if (!q.exec(QStringLiteral("SELECT ID, N0, N1 FROM velno ORDER BY rowid")))
        return std::unexpected(q.lastError().text());
    std::vector<LookupRow> all;
    while (q.next()) {
        LookupRow row{q.value(0).toString(), q.value(1).toString(), std::nullopt};
        if (!q.value(2).isNull())
            row.number = static_cast<int32_t>(q.value(2).toLongLong());
        all.push_back(std::move(row));
    }
    return all;
}

} // namespace lookup
