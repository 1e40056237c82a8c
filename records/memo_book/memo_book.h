// The operation memo book: the journal table BWL of RunMemo.mdb (date, time, 记录员, 内容), read
// and written over one connection that stays open while the book lives, with the entry shown.
#pragma once

#include "platform/access_database.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

class QSqlQuery;

namespace platform {
class IniFile;
}

namespace memo {

struct MemoSettings {
    // Jet's database password of RunMemo.mdb, the delivered database's by default. The SQLite
    // stand-in has no password to check; the setting is kept for the connection text.
    QString databasePassword = QStringLiteral("tunqo");
};
// Section Memo of Orvex.ini, key DatabasePassword. Nothing here is logged.
MemoSettings readMemoSettings(const platform::IniFile &ini);

// Table BWL as a new RunMemo.mdb gets it.
platform::DatabaseSchema memoSchema();

struct MemoEntry {
    qint64 rowId = 0;
    QString date;
    QString time;
    QString clerk;
    QString text;

    bool operator==(const MemoEntry &) const = default;
};

// The texts an entry's date and time are written as: 2024-01-31 and 08:05:09.
QString memoDateText(const QDate &date);
QString memoTimeText(const QTime &time);

// The counter under the text: its length in bytes of the project code page (a Chinese character
// counts two).
int memoByteCount(const QString &text);

enum class AddRefusal { EmptyClerk, EmptyText };
struct MemoError {
    std::optional<AddRefusal> refusal;   // a check of the add command
    QString dataError;                   // else the database's text
};

class MemoBook {
public:
    // Opens RunMemo.mdb, making it with table BWL when it is missing, and reads the entries. What
    // goes wrong with the book is said in the language given, the driver's text after it.
    static std::expected<std::unique_ptr<MemoBook>, QString> open(const QString &path, platform::Language language);

    // Reads every entry again, in table order; the shown entry stays where it can.
    std::expected<void, QString> reload();

    const std::vector<MemoEntry> &entries() const { return entries_; }
    // The shown entry; nullptr in an empty book.
    const MemoEntry *shown() const;
    int shownIndex() const { return shown_; }

    // Opening the dialog: the entry before the last, the only one of a book of one.
    void showOpening();
    // False at either end, where the shown entry stays.
    bool previous();
    bool next();

    // The clerk and text typed belong to the new entry, dated now; it is shown afterwards. Blank
    // fields are refused and nothing is written.
    std::expected<void, MemoError> add(const QString &clerk, const QString &text, const QDateTime &now);
    // Deletes the shown entry; the one after it (or the new last one) is shown.
    std::expected<void, QString> removeShown();

    const QString &path() const { return path_; }

private:
    MemoBook(std::unique_ptr<platform::AccessDatabase> db, QString path, platform::Language language)
        : db_(std::move(db)), path_(std::move(path)), language_(language)
    {
    }
    QString lastError(const QSqlQuery &query) const;

    std::unique_ptr<platform::AccessDatabase> db_;
    QString path_;
    platform::Language language_;
    std::vector<MemoEntry> entries_;
    int shown_ = -1;
};

} // namespace memo
