/*
 * Keeps an in-memory copy of table BWL and the index of the shown entry in step with the database.
 * open() connects, builds the object and loads it through reload(). add() and removeShown() write
 * with bound statements and then call reload(), so row ids and order come from the table and are
 * not patched in memory. previous(), next() and showOpening() move only the index, which is -1
 * while the book is empty.
 */
#include "records/memo_book/memo_book.h"

#include "platform/code_page.h"
#include "platform/ini_file.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace memo {

MemoSettings readMemoSettings(const platform::IniFile &ini)
{
    MemoSettings settings;
    settings.databasePassword =
        ini.readString(QStringLiteral("Memo"), QStringLiteral("DatabasePassword"), settings.databasePassword);
    return settings;
}

platform::DatabaseSchema memoSchema()
{
    return platform::DatabaseSchema{
        {{QStringLiteral("BWL"), QStringLiteral("CREATE TABLE BWL (date TEXT, time TEXT, 记录员 TEXT, 内容 TEXT)"), {}}}, {}};
}

QString memoDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString memoTimeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

int memoByteCount(const QString &text)
{
    return static_cast<int>(platform::toCodePage(text).size());
}

// A driver that gives no text still yields a message, so a caller never shows an empty error.
QString MemoBook::lastError(const QSqlQuery &query) const
{
    const QString text = query.lastError().text();
    return text.isEmpty() ? platform::zhEn(language_, "数据库错误", "database error") : text;
}

std::expected<std::unique_ptr<MemoBook>, QString> MemoBook::open(const QString &path, platform::Language language)
{
    QString error;
    auto db = platform::AccessDatabase::open(path, memoSchema(), language, &error);
    if (!db)
        return std::unexpected(error.isEmpty() ? platform::zhEn(language, "无法打开 ", "cannot open ") + path : error);
    // The constructor is private and out of reach of std::make_unique, hence the plain new, owned
    // at once.
    std::unique_ptr<MemoBook> book(new MemoBook(std::move(db), path, language));
    if (auto read = book->reload(); !read)
        return std::unexpected(read.error());
    return book;
}

std::expected<void, QString> MemoBook::reload()
{
    QSqlQuery query(db_->database());
    if (!query.exec(QStringLiteral("SELECT rowid, date, time, 记录员, 内容 FROM BWL ORDER BY rowid")))
        return std::unexpected(lastError(query));
    // Rows gather in a local vector, so a refused query leaves the old entries and index
    // untouched. Once it replaces entries_, pointers from shown() are dead.
    std::vector<MemoEntry> read;
    while (query.next())
        read.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString(), query.value(4).toString()});
    entries_ = std::move(read);
    const int last = static_cast<int>(entries_.size()) - 1;
    // std::clamp needs last >= 0, so the empty book is handled first. The first load turns -1 into
    // 0; index 4 becomes 3 when only four entries remain.
    shown_ = entries_.empty() ? -1 : std::clamp(shown_, 0, last);
    return {};
}

const MemoEntry *MemoBook::shown() const
{
    return shown_ >= 0 && shown_ < static_cast<int>(entries_.size()) ? &entries_[static_cast<size_t>(shown_)] : nullptr;
}

void MemoBook::showOpening()
{
    // Five entries give index 3; one gives -1, raised to 0. The cast comes before the subtraction
    // because 1 - 2 would wrap in an unsigned size.
    shown_ = entries_.empty() ? -1 : std::max(0, static_cast<int>(entries_.size()) - 2);
}

bool MemoBook::previous()
{
    if (shown_ <= 0)
        return false;
    --shown_;
    return true;
}

bool MemoBook::next()
{
    if (shown_ < 0 || shown_ + 1 >= static_cast<int>(entries_.size()))
        return false;
    ++shown_;
    return true;
}

std::expected<void, MemoError> MemoBook::add(const QString &clerk, const QString &text, const QDateTime &now)
{
    // Trimming serves the test alone: both values are stored as typed, outer blanks included. With
    // both blank, the answer is EmptyClerk.
    if (clerk.trimmed().isEmpty())
        return std::unexpected(MemoError{AddRefusal::EmptyClerk, {}});
    if (text.trimmed().isEmpty())
        return std::unexpected(MemoError{AddRefusal::EmptyText, {}});
    QSqlQuery query(db_->database());
    if (!query.prepare(QStringLiteral("INSERT INTO BWL (date, time, 记录员, 内容) VALUES (?, ?, ?, ?)")))
        return std::unexpected(MemoError{std::nullopt, lastError(query)});
    // The placeholders are positional, so the binds must follow the column order of the INSERT.
    query.addBindValue(memoDateText(now.date()));
    query.addBindValue(memoTimeText(now.time()));
    query.addBindValue(clerk);
    query.addBindValue(text);
    if (!query.exec())
        return std::unexpected(MemoError{std::nullopt, lastError(query)});
    if (auto read = reload(); !read)
        return std::unexpected(MemoError{std::nullopt, read.error()});
    // reload() sorts by rowid and a new row normally gets the highest one, so the new entry is the
    // last.
    shown_ = static_cast<int>(entries_.size()) - 1;
    return {};
}

std::expected<void, QString> MemoBook::removeShown()
{
    // The pointer leads into entries_, so its rowId must be used before reload() replaces them. An
    // empty book counts as success.
    const MemoEntry *entry = shown();
    if (entry == nullptr)
        return {};
    QSqlQuery query(db_->database());
    if (!query.prepare(QStringLiteral("DELETE FROM BWL WHERE rowid = ?")))
        return std::unexpected(lastError(query));
    query.addBindValue(entry->rowId);
    if (!query.exec())
        return std::unexpected(lastError(query));
    // The index stays as it is: deleting index 2 of five lets the former 3 move into its place,
    // while deleting index 4 is clamped to 3.
    return reload();
}

} // namespace memo
