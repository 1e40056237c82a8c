// The operation memo book over a real RunMemo.mdb: which entry shows, adding with its checks,
// deleting, reopening, the byte counter in the project code page, the printed lines and the
// exported workbook as python3-openpyxl reads it.
#include "outside/excel/excel.h"
#include "records/memo_book/memo_book.h"
#include "records/memo_book/memo_sheet.h"
#include "tests/memo_book/openpyxl_cells.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace memo {
namespace {

// The tests run the journal without its dialog: a book is opened on a file, entries are added with
// a given time, and one entry at a time is shown, stepped through or removed. Adding and removing
// also move the shown entry, so the order of calls decides what the next removal hits. The text
// helpers and the workbook export are checked on their own with fixed entries, and exported files
// are read back cell by cell. This fixed moment keeps the expected dates and times exact.
const QDateTime kMorning(QDate(2024, 1, 31), QTime(8, 5, 9));

class MemoBookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path() + "/RunDat/RunMemo.mdb"; }
    // The RunDat folder is not made here, so opening has to create it along with the file. A
    // failure is noted with EXPECT, because ASSERT cannot be used in a function that returns a
    // value; the null pointer then stops the test at its own ASSERT.
    std::unique_ptr<MemoBook> open() const
    {
        auto book = MemoBook::open(path(), platform::Language::English);
        EXPECT_TRUE(book) << (book ? "" : book.error().toStdString());
        return book ? std::move(*book) : nullptr;
    }
    QTemporaryDir dir_;
};

TEST_F(MemoBookTest, OpeningShowsTheEntryBeforeTheLast)
{
    auto book = open();
    ASSERT_TRUE(book);
    // The opening position depends on the size: nothing for an empty book, the only entry for a
    // book of one, and the second of three below.
    book->showOpening();
    EXPECT_EQ(book->shown(), nullptr) << "an empty book shows nothing";
    EXPECT_FALSE(book->previous());
    EXPECT_FALSE(book->next());
    ASSERT_TRUE(book->add("张三", "first", kMorning));
    book->showOpening();
    ASSERT_NE(book->shown(), nullptr);
    EXPECT_EQ(book->shown()->text, "first") << "a book of one shows that one";
    ASSERT_TRUE(book->add("李四", "second", kMorning.addSecs(60)));
    ASSERT_TRUE(book->add("王五", "third", kMorning.addSecs(120)));
    book->showOpening();
    EXPECT_EQ(book->shown()->text, "second");
    EXPECT_TRUE(book->next());
    EXPECT_EQ(book->shown()->text, "third");
    EXPECT_FALSE(book->next()) << "the last stays shown";
    EXPECT_EQ(book->shown()->text, "third");
    // From the third entry two steps back succeed and reach the first; the next one is refused and
    // leaves the first shown.
    EXPECT_TRUE(book->previous());
    EXPECT_TRUE(book->previous());
    EXPECT_FALSE(book->previous());
    EXPECT_EQ(book->shown()->text, "first");
}

TEST_F(MemoBookTest, AddChecksThenDatesTheNewEntryAndDeleteRemovesTheShownOne)
{
    auto book = open();
    ASSERT_TRUE(book);
    // A clerk of blanks counts as empty, and so does a text of nothing but line breaks. With both
    // fields empty the clerk is the one reported, which fixes the order of the checks.
    const struct {
        const char *name;
        QString clerk;
        QString text;
        AddRefusal refusal;
    } refused[] = {
        {"no clerk", "", "text", AddRefusal::EmptyClerk},
        {"a blank clerk", "  ", "text", AddRefusal::EmptyClerk},
        {"clerk checked before the text", "", "", AddRefusal::EmptyClerk},
        {"no text", "张三", "", AddRefusal::EmptyText},
        {"only line breaks", "张三", "\r\n\n", AddRefusal::EmptyText},
    };
    for (const auto &c : refused) {
        const auto added = book->add(c.clerk, c.text, kMorning);
        ASSERT_FALSE(added) << c.name;
        EXPECT_EQ(added.error().refusal, c.refusal) << c.name;
    }
    EXPECT_TRUE(book->entries().empty()) << "a refusal writes nothing";

    ASSERT_TRUE(book->add("张三", "泵 1 换油\r\n阀门检查", kMorning));
    ASSERT_TRUE(book->add("李四", "=SUM(A1:A9)", kMorning.addSecs(3600)));
    ASSERT_TRUE(book->add("王五", "third", kMorning.addSecs(7200)));
    ASSERT_EQ(book->entries().size(), 3u);
    EXPECT_EQ(book->shown()->clerk, "王五") << "the new entry is shown";
    // The one moment passed to add is stored as separate date and time texts. The second entry was
    // added with 3600 seconds more, hence 09:05:09.
    EXPECT_EQ(book->entries()[0].date, "2024-01-31");
    EXPECT_EQ(book->entries()[0].time, "08:05:09");
    EXPECT_EQ(book->entries()[1].time, "09:05:09");

    // The last add left 王五 shown; this moves to 李四, the middle entry, so the removal has an entry
    // on either side.
    book->showOpening();
    ASSERT_TRUE(book->removeShown());
    ASSERT_EQ(book->entries().size(), 2u);
    EXPECT_EQ(book->shown()->clerk, "王五") << "the entry after the deleted one is shown";

    // Reopened, as at the next start: the entries are in the file.
    book.reset();
    // The first book is gone by now, so what this one holds can only have come from the file.
    auto again = open();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->entries().size(), 2u);
    EXPECT_EQ(again->entries()[0].text, "泵 1 换油\r\n阀门检查");
    EXPECT_EQ(again->entries()[1].clerk, "王五");
    // Of the two entries left the first is shown; removing it shows the other, and the second
    // removal empties the book.
    again->showOpening();
    ASSERT_TRUE(again->removeShown());
    ASSERT_TRUE(again->removeShown());
    EXPECT_EQ(again->shown(), nullptr);
    EXPECT_TRUE(again->removeShown()) << "deleting in an empty book does nothing";
}

TEST(MemoBookUnopened, AFolderInPlaceOfTheFileIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path names an existing folder, so no journal file can be opened or created there, and
    // the error has to carry a text.
    const auto book = MemoBook::open(dir.path(), platform::Language::English);
    ASSERT_FALSE(book);
    EXPECT_FALSE(book.error().isEmpty());
}

TEST(MemoText, ByteCounterAndPrintedLines)
{
    // Chinese characters count two bytes and ASCII one, line breaks included: 泵, CR, LF and A give
    // 2 + 1 + 1 + 1 = 5.
    const struct {
        const char *name;
        QString text;
        int bytes;
    } counts[] = {
        {"ten Chinese characters", "一二三四五六七八九十", 20},
        {"ASCII", "pump 3", 6},
        {"mixed, with a line break", "泵\r\nA", 5},
        {"empty", "", 0},
    };
    for (const auto &c : counts)
        EXPECT_EQ(memoByteCount(c.text), c.bytes) << c.name;

    // The entry and the printing have different dates, so a mix-up would show: the heading carries
    // the moment of printing, the line below it that of the entry. The CR LF in the text becomes a
    // new printed line.
    const MemoEntry entry{1, "2024-01-31", "08:05:09", "张三", "line 1\r\nline 2"};
    const QStringList lines = memoPrintLines(MemoLabels{}, entry, QDateTime(QDate(2024, 2, 1), QTime(10, 0, 0)));
    const QStringList expected = {
        "运行备忘录   2024-02-01  10:00:00", "", "登记日期: 2024-01-31  时间: 08:05:09", "", "记 录 员: 张三", "",
        QString(86, '_'), "", "line 1", "line 2",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(memoExportFileName("/tmp/report"), "/tmp/report.xls");
    // The suffix is appended without looking at the name, so one that already ends in .xls gets it
    // twice.
    EXPECT_EQ(memoExportFileName("/tmp/report.xls"), "/tmp/report.xls.xls");
}

TEST(MemoWorkbook, TitleHeadersAndRowsReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In the expected cells each line begins with row and column. The title is in row 1, the
    // headers are in row 3 and entries start in row 4; a line break inside a cell is read back as
    // a bar. The 40000 characters are cut so that they and the mark together fill exactly one
    // cell.
    const struct {
        const char *name;
        std::vector<MemoEntry> entries;
        QString cells;
    } cases[] = {
        {"an empty journal: title and headers only", {},
         "1,2,s,14:BWL\n3,1,s,10:date\n3,2,s,10:time\n3,3,s,10:记录员\n3,4,s,10:内容\n"},
        {"entries from row 4, a formula-like text stays text",
         {{1, "2024-01-31", "08:05:09", "张三", "泵\n阀"}, {2, "2024-01-31", "09:00:00", "李四", "=SUM(A1:A9)"}},
         "1,2,s,14:BWL\n3,1,s,10:date\n3,2,s,10:time\n3,3,s,10:记录员\n3,4,s,10:内容\n"
         "4,1,s,10:2024-01-31\n4,2,s,10:08:05:09\n4,3,s,10:张三\n4,4,s,10:泵|阀\n"
         "5,1,s,10:2024-01-31\n5,2,s,10:09:00:00\n5,3,s,10:李四\n5,4,s,10:=SUM(A1:A9)\n"},
        {"an entry longer than a cell is cut with its mark, the next one follows",
         {{1, "2024-01-31", "08:05:09", "张三", QString(40000, 'x')}, {2, "2024-01-31", "09:00:00", "李四", "after"}},
         "1,2,s,14:BWL\n3,1,s,10:date\n3,2,s,10:time\n3,3,s,10:记录员\n3,4,s,10:内容\n"
         "4,1,s,10:2024-01-31\n4,2,s,10:08:05:09\n4,3,s,10:张三\n4,4,s,10:" +
             QString(outside::excel::kMostCellCharacters - kMemoCutMark.size(), 'x') + kMemoCutMark +
             "\n5,1,s,10:2024-01-31\n5,2,s,10:09:00:00\n5,3,s,10:李四\n5,4,s,10:after\n"},
    };
    for (const auto &c : cases) {
        outside::excel::Workbook book;
        std::vector<int> progress;
        // The callback runs once for each entry written, so the counts are 0, 2 and 2 for the
        // three cases.
        writeMemoSheet(book.worksheets(1), c.entries, "BWL", [&](int rows) { progress.push_back(rows); });
        EXPECT_EQ(progress.size(), c.entries.size()) << c.name;
        const auto bytes = outside::excel::xlsxBytes(book.sheet());
        ASSERT_TRUE(bytes) << c.name;
        QFile file(dir.path() + "/report.xls");
        // The cases share one file name; truncating keeps the tail of a longer workbook from
        // staying behind a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(bytes->data()), static_cast<qint64>(bytes->size()));
        file.close();
        EXPECT_EQ(memo_test::openpyxlCells(file.fileName()), c.cells) << c.name;
    }
}

TEST(MemoWorkbook, TextsLongerThanACellEndWithTheMarkAndKeepWholeCharacters)
{
    const qsizetype most = outside::excel::kMostCellCharacters;
    // A cut text keeps this many UTF-16 units, so that with the mark it comes to the limit
    // exactly.
    const qsizetype keep = most - kMemoCutMark.size();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units
    // In the third case the emoji would take units keep - 1 and keep, counted from 0, so the cut
    // would split it; it is dropped whole and the cell ends one unit under the limit. In the
    // fourth it takes keep - 2 and keep - 1 and just fits.
    const struct {
        const char *name;
        QString text;
        QString cell;
    } cases[] = {
        {"a full cell stays", QString(most, 'a'), QString(most, 'a')},
        {"one character more is cut", QString(most + 1, 'a'), QString(keep, 'a') + kMemoCutMark},
        {"a pair across the cut goes whole", QString(keep - 1, 'a') + emoji + QString(10, 'b'),
         QString(keep - 1, 'a') + kMemoCutMark},
        {"a pair before the cut stays", QString(keep - 2, 'a') + emoji + QString(10, 'b'),
         QString(keep - 2, 'a') + emoji + kMemoCutMark},
    };
    for (const auto &c : cases) {
        const QString cell = memoCellText(c.text);
        EXPECT_EQ(cell, c.cell) << c.name;
        EXPECT_LE(cell.size(), most) << c.name;
    }
}

// The dialog lets its messages run while it exports, so an entry may be added or deleted in the
// middle: the workbook holds the journal as it was when the export began, and nothing it writes
// is freed under it.
TEST_F(MemoBookTest, AnExportWritesTheJournalAsItWasWhileEntriesComeAndGo)
{
    auto book = open();
    ASSERT_TRUE(book);
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; ++i)
        ASSERT_TRUE(book->add("张三", QStringLiteral("entry %1").arg(i), kMorning));
    outside::excel::Workbook workbook;
    const QString file = dir_.path() + "/journal.xls";
    int calls = 0;
    // The callback changes the very book whose entries are being exported. Reading them live would
    // lose rows or use freed ones, so the export has to work from its own copy.
    const auto exported = exportMemoWorkbook(workbook, book->entries(), file, "BWL", platform::Language::English, [&](int rows) {
        ++calls;
        // Lets through rows 1, 51, 101, 151, 201 and 251, six rounds in all.
        if (rows % 50 != 1)
            return;
        ASSERT_TRUE(book->add("李四", "added during the export", kMorning));
        // The add shows the new last entry, and this steps to the one before it, an original.
        // Removing that shows the added entry, which the second removal takes. Each round thus
        // costs the journal one original: 301 entries, then 300, then 299 in the first.
        book->showOpening();
        ASSERT_TRUE(book->removeShown());
        ASSERT_TRUE(book->removeShown());
    });
    ASSERT_TRUE(exported) << exported.error().toStdString();
    EXPECT_EQ(calls, kEntries);
    // Six rounds at a net loss of one each leave 300 - 6 = 294.
    EXPECT_EQ(book->entries().size(), size_t{kEntries - 6}) << "the journal did change meanwhile";
    const QStringList cells = memo_test::openpyxlCells(file).split('\n', Qt::SkipEmptyParts);
    // One title, four headers and four cells per entry make 1205 lines. The text of entry i is the
    // last of its four, at index 5 + 4 * i + 3: "entry 0" is at index 8 and in row 4, "entry 299"
    // at index 1204 and in row 303.
    ASSERT_EQ(cells.size(), 5 + 4 * kEntries) << cells.join('\n').left(300).toStdString();
    for (int i = 0; i < kEntries; ++i)
        EXPECT_EQ(cells[5 + 4 * i + 3], QStringLiteral("%1,4,s,10:entry %2").arg(4 + i).arg(i));
}

// The export's own failure follows the language given, Chinese, English, Chinese in one process,
// and leaves no file. The workbook is made in a temporary folder, here one under /proc, where no
// one may make a folder, not even root.
TEST_F(MemoBookTest, AWorkbookThatCannotBeMadeIsSaidInTheLanguageGiven)
{
    auto book = open();
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->add("张三", "泵 1 换油", kMorning));
    const QString file = dir_.path() + "/journal.xls";
    // TMPDIR holds for the whole process, so it is kept here and put back at the end, or unset
    // again if it was not set before.
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/proc");
    // Returning to Chinese in the third step would expose a text fixed at its first use or one
    // that switches only once.
    const struct {
        platform::Language language;
        const char *said;
        const char *other;
    } steps[] = {
        {platform::Language::Chinese, "无法生成工作簿", "workbook"},
        {platform::Language::English, "the workbook could not be made", "工作簿"},
        {platform::Language::Chinese, "无法生成工作簿", "workbook"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.said);
        outside::excel::Workbook workbook;
        const auto exported = exportMemoWorkbook(workbook, book->entries(), file, "BWL", step.language);
        // EXPECT and not ASSERT inside the loop: leaving the test early would skip the lines that
        // restore TMPDIR. The error is read only if the export did fail.
        EXPECT_FALSE(exported);
        if (!exported) {
            EXPECT_EQ(exported.error(), QString::fromUtf8(step.said));
            EXPECT_FALSE(exported.error().contains(QString::fromUtf8(step.other)));
        }
        // The target folder itself is writable, so a missing file shows that the export stopped
        // before writing there.
        EXPECT_FALSE(QFile::exists(file));
    }
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}

} // namespace
} // namespace memo
