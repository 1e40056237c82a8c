// The three databases Orvex keeps (UseData.mdb, RunMemo.mdb, XlsSQL.mdb) after a kill in the
// middle of their first making or an earlier build that left them short: each is made whole or
// not at all, and on opening gets the tables, first rows and super user it lacks.
#include "platform/access_database.h"
#include "records/lookup_table/lookup_store.h"
#include "records/memo_book/memo_book.h"
#include "records/users/user_settings.h"
#include "records/users/user_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <future>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs statements on the file through a schema that makes and repairs nothing.
void runOn(const QString &path, const QStringList &statements)
{
    auto db = platform::AccessDatabase::open(path, {});
    ASSERT_TRUE(db);
    for (const QString &statement : statements) {
        QSqlQuery query(db->database());
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }
}

QStringList rowsOf(const QString &path, const QString &select)
{
    auto db = platform::AccessDatabase::open(path, {});
    QStringList rows;
    if (!db)
        return {QStringLiteral("cannot open")};
    QSqlQuery query(db->database());
    if (!query.exec(select))
        return {QStringLiteral("no table")};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

TEST(UserDatabase, IsRepairedAndSeededFromEveryEarlierState)
{
    const users::UserSettings settings;
    const struct {
        const char *name;
        std::function<void(const QString &path)> before;
        QStringList users;
    } cases[] = {
        {"no file", [](const QString &) {}, {"admin"}},
        {"an empty file: a kill while it was first made", [](const QString &p) { writeFile(p, {}); }, {"admin"}},
        {"tables without the super user",
         [](const QString &p) { ASSERT_TRUE(platform::AccessDatabase::open(p, platform::userDataSchema())); },
         {"admin"}},
        {"a user table an earlier build left empty",
         [](const QString &p) {
             runOn(p, {"CREATE TABLE UserT (pName TEXT, pPassword TEXT, pLevel INTEGER)"});
         },
         {"admin"}},
        {"users of its own and no password switch",
         [](const QString &p) {
             runOn(p, {"CREATE TABLE UserT (pName TEXT, pPassword TEXT, pLevel INTEGER)",
                       "INSERT INTO UserT VALUES ('chief', 'x', 5)"});
         },
         {"chief"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.path() + "/RunDat/UseData.mdb";
        c.before(path);
        const users::UserTable table(path, platform::Language::English, users::userDatabaseSchema(settings));
        ASSERT_TRUE(table.ensureDatabase()) << c.name;
        EXPECT_EQ(table.GetUserList().value(), c.users) << c.name;
        if (c.users == QStringList{"admin"}) {
            EXPECT_EQ(table.ReturnType("admin").value(), 5) << c.name;
            EXPECT_TRUE(table.CheckUserPassword("admin", settings.initialPassword).value()) << c.name;
        }
        EXPECT_EQ(rowsOf(path, "SELECT FunID, Fun FROM PassUN"), QStringList{"1|0"}) << c.name;
        EXPECT_EQ(rowsOf(path, "SELECT IP, Name FROM Server"), QStringList{"127.0.0.1|Localhost"}) << c.name;
        ASSERT_TRUE(table.ensureDatabase()) << c.name;
        EXPECT_EQ(table.GetUserList().value(), c.users) << c.name << ": opened again, nothing is added twice";
        EXPECT_FALSE(QFile::exists(path + ".making")) << c.name;
    }
}

TEST(MemoAndLookupDatabases, GetTheirTableBackWhenTheFileLacksIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memo = dir.path() + "/RunDat/RunMemo.mdb";
    const QString lookup = dir.path() + "/XlsSQL.mdb";
    writeFile(memo, {});
    runOn(lookup, {"CREATE TABLE other (x TEXT)", "INSERT INTO other VALUES ('kept')"});

    auto book = memo::MemoBook::open(memo, platform::Language::English);
    ASSERT_TRUE(book) << book.error().toStdString();
    ASSERT_TRUE((*book)->add("张三", "after the repair", QDateTime::currentDateTime()));
    auto store = lookup::LookupStore::open(lookup, platform::Language::English);
    ASSERT_TRUE(store) << store.error().toStdString();
    ASSERT_TRUE((*store)->replaceRows({{"1", "A1", 7}}));
    EXPECT_EQ((*store)->numberFor("A1").value(), 7);
    EXPECT_EQ(rowsOf(lookup, "SELECT x FROM other"), QStringList{"kept"});
}

// Orvex makes the memo book's and the lookup table's files on another thread at start; the forms
// then open them on the main thread. Only a missing file is made: one that is there is left to
// the opening, which repairs it.
TEST(MemoAndLookupDatabases, MadeOnAnotherThreadAreOpenedOnThisOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memo = dir.path() + "/RunDat/RunMemo.mdb";
    const QString lookup = dir.path() + "/XlsSQL.mdb";
    // Qt takes the first thread that asks for its thread data as the main one and keeps that data
    // to the end; in Orvex QApplication has asked long before, so this thread asks first here too.
    ASSERT_NE(QThread::currentThread(), nullptr);
    auto made = std::async(std::launch::async, [&] {
        QString error;
        return platform::AccessDatabase::makeMissing(memo, memo::memoSchema(), platform::Language::English, &error)
               && platform::AccessDatabase::makeMissing(lookup, lookup::lookupSchema(), platform::Language::English, &error);
    });
    ASSERT_TRUE(made.get());
    EXPECT_FALSE(QFile::exists(memo + ".making"));
    auto book = memo::MemoBook::open(memo, platform::Language::English);
    ASSERT_TRUE(book) << book.error().toStdString();
    ASSERT_TRUE((*book)->add("张三", "made beside the main window", QDateTime::currentDateTime()));
    auto store = lookup::LookupStore::open(lookup, platform::Language::English);
    ASSERT_TRUE(store) << store.error().toStdString();
    ASSERT_TRUE((*store)->replaceRows({{"1", "A1", 7}}));

    const QString other = dir.path() + "/other.mdb";
    runOn(other, {"CREATE TABLE x (a TEXT)"});
    QString error;
    EXPECT_TRUE(platform::AccessDatabase::makeMissing(other, memo::memoSchema(), platform::Language::English, &error));
    EXPECT_EQ(rowsOf(other, "SELECT date FROM BWL"), QStringList{"no table"});
}

// What a kill in the middle of the first making leaves is the temporary file alone, never a
// database without its tables; the next opening makes it anew.
TEST(NewDatabase, IsMadeWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/RunDat/UseData.mdb";
    platform::DatabaseSchema failing = platform::userDataSchema();
    failing.seed = [](const QSqlDatabase &, QString *error) {
        *error = QStringLiteral("the seed failed");
        return false;
    };
    QString error;
    EXPECT_FALSE(platform::AccessDatabase::open(path, failing, platform::Language::English, &error));
    EXPECT_EQ(error, "the seed failed");
    EXPECT_FALSE(QFile::exists(path)) << "no database without its first user";
    EXPECT_FALSE(QFile::exists(path + ".making"));

    // Killed for real in the middle of the making: the seed is the last step before the rename.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::DatabaseSchema killed = platform::userDataSchema();
        killed.seed = [](const QSqlDatabase &, QString *) {
            ::raise(SIGKILL);
            return false;
        };
        platform::AccessDatabase::open(path, killed);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(QFile::exists(path)) << "a kill leaves no database without its tables and user";
    EXPECT_TRUE(QFile::exists(path + ".making"));

    const users::UserTable table(path, platform::Language::English, users::userDatabaseSchema(users::UserSettings{}));
    ASSERT_TRUE(table.ensureDatabase());
    EXPECT_EQ(table.GetUserList().value(), QStringList{"admin"});
    EXPECT_FALSE(QFile::exists(path + ".making"));
}

} // namespace

// A database that cannot be opened or made is said in the interface language by every layer that
// reports it: the connection itself, the user table, the memo book and the lookup store. The
// languages come Chinese, English, Chinese in one process, so a text kept from an earlier opening
// would show. SQLite refuses a path longer than it takes, whoever runs the test.
TEST(UnopenedDatabase, IsReportedInTheLanguageGivenByEveryLayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deep = dir.path() + "/" + QStringList(6, QString(100, 'd')).join('/');
    const QString longExisting = deep + "/Existing.mdb";
    writeFile(longExisting, {});
    const QString folderInPlace = dir.path() + "/Folder.mdb";
    ASSERT_TRUE(QDir().mkpath(folderInPlace));
    // Planted where a database goes: a FIFO held the opening, a link or a linked RunDat had the
    // database written into what it points to.
    const QString fifo = dir.path() + "/Fifo.mdb";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString elsewhere = dir.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString link = dir.path() + "/Link.mdb";
    ASSERT_TRUE(QFile::link(elsewhere + "/Target.mdb", link));
    ASSERT_TRUE(QFile::link(elsewhere, dir.path() + "/RunDat"));

    using platform::Language;
    const struct {
        const char *name;
        QString path;
        const char *chinese;
        const char *english;
    } cases[] = {
        {"a file whose path SQLite cannot take", longExisting, "无法打开 ", "cannot open "},
        {"a new file whose path SQLite cannot take", deep + "/New.mdb", "无法创建 ", "cannot make "},
        {"a folder where the file should be", folderInPlace, "无法打开 ", "cannot open "},
        {"a FIFO where the file should be", fifo, "无法打开 ", "cannot open "},
        {"a link where the file should be", link, "无法打开 ", "cannot open "},
        {"the folder a link", dir.path() + "/RunDat/UseData.mdb", "无法打开 ", "cannot open "},
    };
    const std::function<QString(const QString &, Language)> layers[] = {
        [](const QString &path, Language language) {
            QString error;
            EXPECT_FALSE(platform::AccessDatabase::open(path, {}, language, &error));
            return error;
        },
        [](const QString &path, Language language) {
            const auto made = users::UserTable(path, language).ensureDatabase();
            return made ? QString() : made.error();
        },
        [](const QString &path, Language language) {
            const auto book = memo::MemoBook::open(path, language);
            return book ? QString() : book.error();
        },
        [](const QString &path, Language language) {
            const auto store = lookup::LookupStore::open(path, language);
            return store ? QString() : store.error();
        },
    };
    for (const Language language : {Language::Chinese, Language::English, Language::Chinese}) {
        const bool chinese = language == Language::Chinese;
        for (const auto &c : cases) {
            for (size_t layer = 0; layer < std::size(layers); ++layer) {
                SCOPED_TRACE(std::string(c.name) + ", layer " + std::to_string(layer) + (chinese ? ", Chinese" : ", English"));
                const QString error = layers[layer](c.path, language);
                EXPECT_TRUE(error.startsWith(QString::fromUtf8(chinese ? c.chinese : c.english))) << error.toStdString();
                EXPECT_FALSE(error.contains(QString::fromUtf8(chinese ? c.english : c.chinese))) << error.toStdString();
                EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName())) << error.toStdString();
            }
        }
    }
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir()) << "the folder is left as it was";
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is made where a link points";
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "the FIFO is left as it was";
}
