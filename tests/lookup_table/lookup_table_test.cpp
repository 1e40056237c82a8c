// The lookup table against a real SQLite file and workbooks made by real spreadsheet writers.
#include "records/lookup_table/lookup_engine.h"
#include "records/lookup_table/lookup_import.h"
#include "records/lookup_table/workbook_sheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stop_token>
#include <thread>

#include <signal.h>

namespace {

using lookup::Direction;
using lookup::Language;
using lookup::LookupEngine;
using lookup::LookupResult;
using lookup::LookupStore;
using lookup::NumberWidth;

// The workbook headings in the order the import expects them: ID, text (called N0 in the
// messages), number. Tests that need a wrong or missing name copy this array and change one
// element.
const std::array<QString, 3> kColumns{QStringLiteral("编号"), QStringLiteral("扫描序列号"), QStringLiteral("齿形码")};

// Gives each test a temporary directory with a new, empty table in it. The helpers write input
// files into that directory, read the table back and put text into the register image, so no test
// depends on rows left by another.
class LookupTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto opened = LookupStore::open(dir_.filePath(QStringLiteral("XlsSQL.mdb")), Language::English);
        ASSERT_TRUE(opened) << opened.error().toStdString();
        store_ = std::move(*opened);
    }

    // rows: JSON list of rows; written by openpyxl (.xlsx) or xlwt (.xls).
    QString workbook(const QString &name, const QByteArray &rows)
    {
        // The file name decides which kind of workbook the script writes, so the extension given
        // by a test matters.
        const QString path = dir_.filePath(name);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/lookup_table/make_workbook.py"), path, QString::fromUtf8(rows)});
        // These are EXPECTs because an ASSERT returns without a value and cannot stand in a
        // function that returns a QString. A writer that fails is reported here, and the import
        // that follows then fails on its file.
        EXPECT_TRUE(python.waitForFinished(20000)) << "writer of " << name.toStdString();
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }

    // Writes the bytes exactly as given, replacing a file of the same name, and returns the full
    // path. The QFile closes when the function returns, so the content is on disk before a caller
    // opens the path.
    QString textFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A read that fails is reported and gives an empty list, so a size check in the calling test
    // fails as well instead of reading a missing value.
    std::vector<lookup::LookupRow> rows() const
    {
        auto all = store_->rows();
        EXPECT_TRUE(all) << all.error().toStdString();
        return all ? *all : std::vector<lookup::LookupRow>{};
    }

    // Packs two characters into each register of area 1, the first in the low byte, as the engine
    // expects them. "SN-7" takes two registers, the first 0x4E53 ('N' over 'S'). An odd last
    // character gets a zero high byte, and no terminator is written.
    void putText(int address, const char *text)
    {
        const std::string bytes(text);
        for (size_t k = 0; k < (bytes.size() + 1) / 2; ++k) {
            const auto low = static_cast<uint8_t>(bytes[2 * k]);
            const auto high = 2 * k + 1 < bytes.size() ? static_cast<uint8_t>(bytes[2 * k + 1]) : 0;
            words_.write(1, address + static_cast<int>(k), static_cast<uint16_t>(low | (high << 8)));
        }
    }

    QTemporaryDir dir_;
    std::unique_ptr<LookupStore> store_;
    registers::WordImage words_;
};

// Each row has a purpose. 70000 does not fit 16 bits, 131073 is 2 * 65536 + 1 and so has two
// different words, and the quote in Z'9 must survive the database. The all-null row has to be
// skipped, while the row with only its number blank has to stay. That leaves four rows, the count
// the later tests check.
const QByteArray kTeeth = R"([["编号", "扫描序列号", "齿形码"],
                              [1, "ABC123456789", 70000],
                              [2, "SN-7", 12],
                              [3, "Z'9", 131073],
                              [null, null, null],
                              [4, "blank number", null]])";

// The three files go into the same store one after another. The count stays at four instead of
// growing to eight and twelve, which shows that an import replaces the rows rather than adding to
// them.
TEST_F(LookupTable, BothWorkbookKindsImportTheSameRows)
{
    for (const char *name : {"teeth.xlsx", "teeth.xls", "teeth-shared.xlsx"}) {
        SCOPED_TRACE(name);
        const auto imported = lookup::importWorkbook(*store_, workbook(QLatin1String(name), kTeeth), kColumns, Language::English);
        ASSERT_TRUE(imported) << imported.error().toStdString();
        const auto all = rows();
        ASSERT_EQ(all.size(), 4u) << "the blank row is skipped";
        EXPECT_EQ(all[0].id, QStringLiteral("1")) << "whole numbers read without a fraction";
        EXPECT_EQ(all[0].text, QStringLiteral("ABC123456789"));
        EXPECT_EQ(all[0].number, 70000);
        EXPECT_EQ(all[2].text, QStringLiteral("Z'9"));
        EXPECT_EQ(all[2].number, 131073);
        EXPECT_EQ(all[3].number, std::nullopt) << "a blank number stays empty";
    }
}

// The table is filled once with four rows, and every refused import after that must leave four.
// The fraction case has a good row before the bad one, so an import that cleared the table or
// wrote rows as it went would show up here.
TEST_F(LookupTable, FailedImportKeepsTheOldRows)
{
    ASSERT_TRUE(lookup::importWorkbook(*store_, workbook(QStringLiteral("good.xlsx"), kTeeth), kColumns, Language::English));
    QFile whole(workbook(QStringLiteral("cut.xlsx"), kTeeth));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // A ZIP package keeps its directory at the end, so the first 300 bytes still begin like a
    // package but can no longer be listed.
    const QByteArray cutBytes = whole.readAll().left(300);

    // The expected part is searched for inside the message. An empty part is found in any text, so
    // such a case asks only that the import fails. Row numbers count the heading as row 1: the
    // value 2.5 in the second data row is reported as row 3.
    struct Case {
        const char *name;
        QString path;
        const char *errorPart;
    } cases[] = {
        {"a named column is missing",
         workbook(QStringLiteral("missing.xlsx"), R"([["编号", "扫描序列号", "other"], [1, "A", 2]])"), "齿形码"},
        {"a number that is not an integer",
         workbook(QStringLiteral("fraction.xls"), R"([["编号", "扫描序列号", "齿形码"], [1, "A", 2], [2, "B", 2.5]])"), "row 3"},
        {"a number past 32 bits", workbook(QStringLiteral("huge.xlsx"), R"([["编号", "扫描序列号", "齿形码"], [1, "A", 4294967296]])"),
         "not a 32-bit integer"},
        {"a text in the number column", workbook(QStringLiteral("word.xlsx"), R"([["编号", "扫描序列号", "齿形码"], [1, "A", "x"]])"),
         "\"x\""},
        {"not a workbook at all", textFile(QStringLiteral("notes.xls"), "ID;N0;N1\n1;A;2\n"), "not an Excel workbook"},
        {"a package cut short", textFile(QStringLiteral("short.xlsx"), cutBytes), ".xlsx"},
        {"a compound file that is not a workbook", textFile(QStringLiteral("ole.xls"), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0')),
         ".xls"},
        {"a file that does not exist", dir_.filePath(QStringLiteral("gone.xlsx")), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto imported = lookup::importWorkbook(*store_, c.path, kColumns, Language::English);
        ASSERT_FALSE(imported);
        EXPECT_TRUE(imported.error().contains(QString::fromUtf8(c.errorPart))) << imported.error().toStdString();
        EXPECT_EQ(rows().size(), 4u);
    }
}

// A package with a second member of the sheet's name: the second's rows replaced the table's
// without a word. Python's zip writer keeps both members, as a crafted file would.
TEST_F(LookupTable, APackageWithTwoMembersOfOneNameIsRefused)
{
    ASSERT_TRUE(lookup::importWorkbook(*store_, workbook(QStringLiteral("good.xlsx"), kTeeth), kColumns, Language::English));
    const QString other = workbook(QStringLiteral("other.xlsx"), R"([["编号", "扫描序列号", "齿形码"], [9, "Z", 9]])");
    // Built from two good workbooks: all members of the first, then the sheet members of the
    // second again under the same names. The options before -c silence the warning that Python's
    // zipfile gives for a repeated name.
    const QString twice = dir_.filePath(QStringLiteral("twice.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "good, other, out = sys.argv[1:4]\n"
                                 "with zipfile.ZipFile(good) as g, zipfile.ZipFile(other) as o, zipfile.ZipFile(out, 'w') as w:\n"
                                 "    for i in g.infolist(): w.writestr(i, g.read(i.filename))\n"
                                 "    for i in o.infolist():\n"
                                 "        if i.filename.startswith('xl/worksheets/'): w.writestr(i, o.read(i.filename))\n"),
                  dir_.filePath(QStringLiteral("good.xlsx")), other, twice});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const auto imported = lookup::importWorkbook(*store_, twice, kColumns, Language::English);
    ASSERT_FALSE(imported);
    // Only the start of the member's path is checked, because the sheet's own file name is the
    // workbook writer's choice.
    EXPECT_TRUE(imported.error().contains(QStringLiteral("two members named xl/worksheets/"))) << imported.error().toStdString();
    EXPECT_EQ(rows().size(), 4u) << "the old rows stay";
}

// The table's columns are short: a workbook can make its one huge shared string every row's
// text, which would write rows times its size. Such cells and more rows than the table takes
// refuse the import, naming the row.
TEST(LookupRows, LongCellsAndTooManyRowsAreRefusedNamingTheRow)
{
    // Builds a sheet in memory, without a file or a store. Row 0 is the heading and the data
    // starts at 1, while messages count from 1 with the heading, so data row r is reported as row
    // r + 1.
    const auto sheetOf = [](size_t dataRows, const std::function<std::array<QString, 3>(size_t row)> &cells) {
        lookup::Sheet sheet;
        sheet.rows[0] = {{0, kColumns[0]}, {1, kColumns[1]}, {2, kColumns[2]}};
        for (size_t r = 1; r <= dataRows; ++r) {
            const auto c = cells(r);
            sheet.rows[uint32_t(r)] = {{0, c[0]}, {1, c[1]}, {2, c[2]}};
        }
        return sheet;
    };
    const QString huge(1 << 20, QLatin1Char('A'));   // one string, shared by every cell that holds it
    // Exactly the permitted length. The case with this text in two columns must pass, and the same
    // text with one more character must be refused.
    const QString longest(lookup::kMaxLookupCellCharacters, QLatin1Char('B'));
    // A set row count means the sheet is accepted with that many rows; without one, the message
    // must contain errorPart. The 300-digit number is refused as a long cell, so the length is
    // checked before the text is read as a number. One row too many is data row 100001, reported
    // as row 100002.
    const struct {
        const char *name;
        lookup::Sheet sheet;
        std::optional<size_t> rows;
        const char *errorPart;
    } cases[] = {
        {"one huge shared text in 2000 rows", sheetOf(2000, [&](size_t r) { return std::array<QString, 3>{QString::number(r), huge, "1"}; }),
         std::nullopt, "row 2: the cell in column \"扫描序列号\" holds 1048576 characters"},
        {"a long ID further down",
         sheetOf(5, [&](size_t r) { return std::array<QString, 3>{r == 3 ? longest + "x" : QString::number(r), "t", "1"}; }),
         std::nullopt, "row 4: the cell in column \"编号\""},
        {"a long number cell", sheetOf(1, [](size_t) { return std::array<QString, 3>{"1", "t", QString(300, '1')}; }),
         std::nullopt, "row 2: the cell in column \"齿形码\""},
        {"cells at the limit", sheetOf(3, [&](size_t) { return std::array<QString, 3>{longest, longest, "7"}; }), 3, ""},
        {"as many rows as the table takes",
         sheetOf(lookup::kMaxLookupRows, [](size_t r) { return std::array<QString, 3>{QString::number(r), "t", "1"}; }),
         lookup::kMaxLookupRows, ""},
        {"one row more",
         sheetOf(lookup::kMaxLookupRows + 1, [](size_t r) { return std::array<QString, 3>{QString::number(r), "t", "1"}; }),
         std::nullopt, "row 100002: the table takes at most 100000 rows"},
    };
    for (const auto &c : cases) {
        // The rows are made from the sheet alone, so a refusal here happens before anything
        // reaches a table.
        const auto rows = lookup::rowsFromSheet(c.sheet, kColumns, Language::English);
        if (c.rows) {
            ASSERT_TRUE(rows) << c.name << ": " << rows.error().toStdString();
            EXPECT_EQ(rows->size(), *c.rows) << c.name;
        } else {
            ASSERT_FALSE(rows) << c.name;
            EXPECT_TRUE(rows.error().contains(QString::fromUtf8(c.errorPart))) << c.name << ": " << rows.error().toStdString();
        }
    }
}

// An import over a connection of its own, as the window runs it on its thread: the rows arrive,
// the window's own connection reads them, and the progress ends at all rows.
TEST_F(LookupTable, AnImportOverItsOwnConnectionReportsItsProgress)
{
    // Builds the JSON by hand: the heading, then 1000 rows numbered 0 to 999. One arg() call fills
    // all three places of a row, so the text SN-999 belongs to the number 999.
    QByteArray many = R"([["编号", "扫描序列号", "齿形码"])";
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral(R"(, [%1, "SN-%1", %1])").arg(i).toUtf8();
    many += "]";
    std::vector<std::pair<size_t, size_t>> seen;
    // This call takes the database's path instead of the open store. The fixture's connection
    // stays open meanwhile, as it would in the window.
    const auto imported = lookup::importWorkbookInto(dir_.filePath(QStringLiteral("XlsSQL.mdb")),
                                                     workbook(QStringLiteral("many.xlsx"), many), kColumns, Language::English,
                                                     [&](size_t done, size_t total) { seen.emplace_back(done, total); });
    ASSERT_TRUE(imported) << imported.error().toStdString();
    EXPECT_EQ(*imported, 1000u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<size_t, size_t>{1000, 1000}));
    // Pairs compare by their first value and then by the second, so with a constant total this
    // says that the count of finished rows never goes back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Read through the fixture's older connection, which has to see what the other one committed.
    EXPECT_EQ(rows().size(), 1000u);
    EXPECT_EQ(store_->numberFor(QStringLiteral("SN-999")).value(), 999);
}

TEST_F(LookupTable, UnnamedColumnRefusesTheImport)
{
    auto columns = kColumns;
    // Clears the text column. There is no heading to quote in the message, so it names the field
    // N0 instead.
    columns[1].clear();
    const auto imported = lookup::importWorkbook(*store_, workbook(QStringLiteral("t.xlsx"), kTeeth), columns, Language::English);
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.error().contains(QStringLiteral("N0")));
}

// The import's own refusals speak the language the window is given, Chinese then English on the
// same table in one process; what a library below says may stay in its language, but no text of
// ours is left in the other one. A refused import keeps the old rows in either language.
TEST_F(LookupTable, ImportRefusalsSpeakTheLanguageGiven)
{
    // The table is filled through the Chinese messages, which shows that the language affects the
    // wording and not whether an import succeeds.
    ASSERT_TRUE(lookup::importWorkbook(*store_, workbook(QStringLiteral("good.xls"), kTeeth), kColumns, Language::Chinese));
    QFile whole(workbook(QStringLiteral("cut.xlsx"), kTeeth));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray cutBytes = whole.readAll().left(300);
    auto noTextColumn = kColumns;
    // A name of blanks only counts as no name, just as an empty one does.
    noTextColumn[1] = QStringLiteral("  ");

    // Every case carries both wordings. Values from the workbook, such as the heading or 2.5,
    // appear unchanged in each of them; only the sentence around them differs.
    const struct {
        const char *name;
        QString path;
        std::array<QString, 3> columns;
        const char *chinese;
        const char *english;
    } cases[] = {
        {"a named column is missing", workbook(QStringLiteral("missing.xlsx"), R"([["编号", "扫描序列号", "other"], [1, "A", 2]])"),
         kColumns, "第一个工作表没有名为 \"齿形码\" 的列", "the first sheet has no column named \"齿形码\""},
        {"no column named for N0", workbook(QStringLiteral("plain.xlsx"), kTeeth), noTextColumn, "没有为 N0 指定工作簿的列",
         "no workbook column is named for N0"},
        {"an empty first sheet", workbook(QStringLiteral("empty.xlsx"), "[]"), kColumns, "第一个工作表是空的", "the first sheet is empty"},
        {"a number that is not an integer",
         workbook(QStringLiteral("fraction.xls"), R"([["编号", "扫描序列号", "齿形码"], [1, "A", 2], [2, "B", 2.5]])"), kColumns,
         "第 3 行: 列 \"齿形码\" 中的 \"2.5\" 不是 32 位整数", "row 3: \"2.5\" in column \"齿形码\" is not a 32-bit integer"},
        {"a text too long for the table",
         workbook(QStringLiteral("long.xlsx"), R"([["编号", "扫描序列号", "齿形码"], [1, ")" + QByteArray(300, 'L') + R"(", 2]])"),
         kColumns, "第 2 行: 列 \"扫描序列号\" 的单元格有 300 个字符, 多于 255 个",
         "row 2: the cell in column \"扫描序列号\" holds 300 characters, more than 255"},
        {"not a workbook at all", textFile(QStringLiteral("notes.xls"), "ID;N0;N1\n1;A;2\n"), kColumns,
         "不是 Excel 工作簿 (.xls 或 .xlsx)", "not an Excel workbook (.xls or .xlsx)"},
        {"a package cut short", textFile(QStringLiteral("short.xlsx"), cutBytes), kColumns, ".xlsx 包", "the .xlsx "},
        {"a compound file that is not a workbook",
         textFile(QStringLiteral("ole.xls"), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0')), kColumns,
         "不是可读的 .xls 工作簿: 复合文档的扇区大小无效 (freexl 错误 -11)",
         "not a readable .xls workbook: the compound document's sector size is not valid (freexl error -11)"},
        {"a file that does not exist", dir_.filePath(QStringLiteral("gone.xlsx")), kColumns, "无法打开工作簿: ",
         "the workbook cannot be opened: "},
    };
    // The files are written once and read in both languages, so a difference between the two runs
    // comes from the language argument alone. The wording of the other language is checked to be
    // absent, which catches a message that was put together from both.
    for (const Language language : {Language::Chinese, Language::English}) {
        for (const auto &c : cases) {
            const bool chinese = language == Language::Chinese;
            SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : " (English)"));
            const auto imported = lookup::importWorkbook(*store_, c.path, c.columns, language);
            ASSERT_FALSE(imported);
            const QString wanted = QString::fromUtf8(chinese ? c.chinese : c.english);
            const QString other = QString::fromUtf8(chinese ? c.english : c.chinese);
            EXPECT_TRUE(imported.error().contains(wanted)) << imported.error().toStdString();
            EXPECT_FALSE(imported.error().contains(other)) << imported.error().toStdString();
            EXPECT_EQ(rows().size(), 4u);
        }
    }
}

// Adds a filled table and an engine to the base fixture. The settings look up text at 8000 and
// write a 32-bit number to 8100; tests with other needs replace them before their first lookup.
class LookupEngineTest : public LookupTable {
protected:
    void SetUp() override
    {
        // Must run first, since it opens the store that the import below fills.
        LookupTable::SetUp();
        ASSERT_TRUE(lookup::importWorkbook(*store_, workbook(QStringLiteral("teeth.xlsx"), kTeeth), kColumns, Language::Chinese));
        // After the columns come direction, source address, source length, output address, number
        // width and a last switch, which is 1 in the tests that poll and 0 in those that call
        // lookUp themselves. Direction 0 goes from text to number, 1 from number to text. A length
        // of 5 is enough for the twelve characters of the first row.
        engine_.settings = lookup::settingsFromIni(kColumns, 0, 8000, 5, 8100, 1, 1);
    }
    // Works on the fixture's own register image, so what a test writes there is what the engine
    // reads. words_ belongs to the base class and is therefore built before the engine and
    // destroyed after it.
    LookupEngine engine_{words_};
};

TEST_F(LookupEngineTest, TextToNumberLooksUpOncePerChangeAndNotAfterReimport)
{
    putText(8000, "ABC123456789");
    // The result has two layers. The outer one fails when the store cannot be read; the inner one
    // is empty when the input has not changed and no lookup took place.
    auto polled = engine_.poll(*store_);
    ASSERT_TRUE(polled);
    EXPECT_EQ(*polled, LookupResult::Found);
    EXPECT_EQ(engine_.fields.text, QStringLiteral("ABC123456789"));
    EXPECT_EQ(words_.read32(1, 8100), 70000u);

    // Someone clears the result; an unchanged text must not write it again, also after the
    // table was imported anew with another number for the same text.
    words_.write32(1, 8100, 0);
    // The new table has one row, which gives the same text the number 5. The zero still at 8100
    // after the next poll proves that neither the cleared register nor the new table counts as a
    // change.
    ASSERT_TRUE(lookup::importWorkbook(*store_, workbook(QStringLiteral("again.xls"),
                                                         R"([["编号", "扫描序列号", "齿形码"], [1, "ABC123456789", 5]])"),
                                       kColumns, Language::Chinese));
    polled = engine_.poll(*store_);
    ASSERT_TRUE(polled);
    EXPECT_EQ(*polled, std::nullopt);
    EXPECT_EQ(words_.read32(1, 8100), 0u);

    putText(8000, "SN-7");
    polled = engine_.poll(*store_);
    ASSERT_TRUE(polled);
    EXPECT_EQ(*polled, LookupResult::NotFound) << "the new table no longer has SN-7";
    EXPECT_EQ(words_.read32(1, 8100), 0u) << "no match writes nothing";

    // Going back to the earlier text is a change again, because the engine compares with what it
    // saw last and not with everything it ever looked up. Now the new table's 5 arrives.
    putText(8000, "ABC123456789");
    ASSERT_TRUE(engine_.poll(*store_));
    EXPECT_EQ(words_.read32(1, 8100), 5u);
}

TEST_F(LookupEngineTest, NumberToTextReadsLowWordFirst)
{
    // In this direction the two addresses swap their use: the number is read from the output
    // address 8000 and the text found is written from the source address 8197 on.
    engine_.settings = lookup::settingsFromIni(kColumns, 1, 8200 - 3, 3, 8000, 1, 1);
    // Low word 1 and high word 2 make 2 * 65536 + 1 = 131073, the row with Z'9. Read the other way
    // round they would make 65538, which has no row.
    words_.write(1, 8000, 1);
    words_.write(1, 8001, 2);
    const auto polled = engine_.poll(*store_);
    ASSERT_TRUE(polled);
    EXPECT_EQ(*polled, LookupResult::Found);
    EXPECT_EQ(engine_.lastNumber(), 131073);
    EXPECT_EQ(engine_.fields.number, QStringLiteral("131073"));
    EXPECT_EQ(engine_.fields.text, QStringLiteral("Z'9"));
    // The text is written with the packing that putText uses: the first character in the low byte,
    // and a zero above the odd last one.
    EXPECT_EQ(words_.read(1, 8197), 'Z' | ('\'' << 8));
    EXPECT_EQ(words_.read(1, 8198), '9');
    EXPECT_EQ(words_.read(1, 8200), 0) << "eight characters fill four words, no more";
    const auto again = engine_.poll(*store_);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, std::nullopt) << "an unchanged number is not looked up again";
}

TEST_F(LookupEngineTest, SixteenBitNumberKeepsTheLowWordOnly)
{
    engine_.settings = lookup::settingsFromIni(kColumns, 0, 8000, 5, 8100, 0, 0);
    // A marker in the register behind the output. A 32-bit write would put the high word of 70000,
    // which is 1, in its place.
    words_.write(1, 8101, 0x5A5A);
    // A manual lookup starts from the fields and not from the registers, so nothing has to be put
    // at 8000.
    engine_.fields.text = QStringLiteral("ABC123456789");
    const auto result = engine_.lookUp(*store_);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, LookupResult::Found);
    // 70000 - 65536 = 4464. The field below still shows the whole number, so only the register
    // loses the high part.
    EXPECT_EQ(words_.read(1, 8100), 4464);
    EXPECT_EQ(words_.read(1, 8101), 0x5A5A) << "the next register is not touched";
    EXPECT_EQ(engine_.fields.number, QStringLiteral("70000"));
}

TEST_F(LookupEngineTest, ManualLookupsThatFindNothingChangeNothing)
{
    // Both fields are filled, and the one that is not searched by holds "keep" or a similar text,
    // so a lookup that cleared or overwrote it would be noticed. An empty number field is not a
    // number; it is not taken as 0.
    struct Case {
        const char *name;
        int direction;
        QString text;
        QString number;
        LookupResult expected;
    } cases[] = {
        {"number field not a number", 1, QStringLiteral("keep"), QStringLiteral("12a"), LookupResult::NotANumber},
        {"number field empty", 1, QStringLiteral("keep"), QString(), LookupResult::NotANumber},
        {"number without a row", 1, QStringLiteral("keep"), QStringLiteral("99"), LookupResult::NotFound},
        {"quotes stay part of the text", 0, QStringLiteral("x' OR '1'='1"), QStringLiteral("keep"), LookupResult::NotFound},
        {"a row with a blank number writes nothing", 0, QStringLiteral("blank number"), QStringLiteral("keep"), LookupResult::NotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine_.settings = lookup::settingsFromIni(kColumns, c.direction, 8000, 5, 8100, 1, 0);
        engine_.fields = {c.text, c.number};
        const auto result = engine_.lookUp(*store_);
        // Finding nothing is an ordinary result and not an error, so the outer value must be
        // present in every case. The text with quotes would match every row if it were pasted into
        // the query as SQL; as plain data it matches none.
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(engine_.fields.text, c.text);
        EXPECT_EQ(engine_.fields.number, c.number);
        // The range covers the source text from 8000 as well as both words of the output at 8100.
        // The image starts at zero, so any write of a value other than zero shows.
        for (int a = 8000; a < 8110; ++a)
            ASSERT_EQ(words_.read(1, a), 0) << a;
    }
}

// Values from the settings file are moved to the nearest permitted one and not refused: addresses
// to 0 to 8199, the length to 0 to 9. So 70000 becomes 8199, 40 becomes 9, and negative values
// become 0.
TEST(LookupSettings, AddressesFromTheFileStayInsideTheInternalRegisters)
{
    struct Case {
        const char *name;
        int source;
        int length;
        int out;
        int wantSource;
        int wantLength;
        int wantOut;
    } cases[] = {
        {"in range", 8000, 5, 8100, 8000, 5, 8100},
        {"past the end", 70000, 40, 65100, 8199, 9, 8199},
        {"negative", -5, -1, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = lookup::settingsFromIni(kColumns, 0, c.source, c.length, c.out, 0, 0);
        EXPECT_EQ(s.sourceId, c.wantSource);
        EXPECT_EQ(s.sourceLength, c.wantLength);
        EXPECT_EQ(s.outId, c.wantOut);
    }
}

// Goes straight to the package reader with bytes in memory. Only the failure is checked, not its
// wording, and the empty case hands over a span of length zero.
TEST(WorkbookSheet, MalformedPackagesFailWithTheirReason)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"zip signature only", QByteArrayLiteral("PK\x03\x04")},
        {"random bytes", QByteArray(200, '\x7f')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = lookup::readXlsxSheet(std::span(reinterpret_cast<const uint8_t *>(c.bytes.constData()), static_cast<size_t>(c.bytes.size())), Language::English);
        EXPECT_FALSE(sheet);
    }
}

// freexl reads a workbook in the reader program: whatever that program does (crashes on a crafted
// file, refuses it, breaks off its answer, is missing) Orvex gets an error with the reason, and
// the cells only when the whole answer came.
TEST(XlsReader, WhatTheReaderProgramDoesBecomesTheSheetOrAnErrorWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString workbook = dir.filePath(QStringLiteral("book.xls"));
    {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    }
    // Two cells with gaps around them, so the answer also has to carry where each cell stands and
    // not just the texts.
    lookup::Sheet two;
    two.rows[0][0] = QStringLiteral("编号");
    two.rows[1][2] = QStringLiteral("SN0007");
    // Made with the same encoder whose output the decoder expects, so the script that prints it
    // behaves like a reader that succeeded.
    const QByteArray answer = *lookup::encodeSheet(two, Language::English);
    QFile answerFile(dir.filePath(QStringLiteral("answer")));
    ASSERT_TRUE(answerFile.open(QIODevice::WriteOnly));
    answerFile.write(answer);
    answerFile.close();
    QFile cutFile(dir.filePath(QStringLiteral("cut")));
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // Loses the last three bytes while the script still ends with status 0, so only the content
    // can show that something is missing.
    cutFile.write(answer.left(answer.size() - 3));
    cutFile.close();

    struct Case {
        const char *name;
        QString script;   // the reader's body; empty: no reader at all
        const char *error;   // "" when the sheet comes
    };
    // The exit status decides how the error text is used. With status 2 the reader refuses the
    // workbook and its error output is passed on as the reason; with status 1 it broke down, and
    // the message gives the status instead of that output.
    const Case cases[] = {
        {"the answer whole", QStringLiteral("cat '%1'").arg(answerFile.fileName()), ""},
        {"a reader that crashes on the file", QStringLiteral("kill -SEGV $$"), "the reader stopped on this file"},
        {"a refusal with its reason", QStringLiteral("echo 'not a readable .xls workbook (freexl error -3)' >&2; exit 2"),
         "not a readable .xls workbook (freexl error -3)"},
        {"a reader that breaks with another status", QStringLiteral("echo 'AddressSanitizer: ...' >&2; exit 1"),
         "the .xls reader ended with status 1"},
        {"an answer cut short", QStringLiteral("cat '%1'").arg(cutFile.fileName()), "the .xls reader's answer is cut short"},
        {"no reader", QString(), "cannot be started"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own path from its index in the table, which needs the loop variable
        // to be a reference. For the case without a script nothing is created there, so the start
        // itself fails.
        const QString reader = dir.filePath(QStringLiteral("reader-%1").arg(&c - cases));
        if (!c.script.isEmpty()) {
            QFile script(reader);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(("#!/bin/sh\n" + c.script + "\n").toUtf8());
            // Closed before it is run, because Linux refuses to execute a file that is still open
            // for writing.
            script.close();
            ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const auto sheet = lookup::readXlsSheet(workbook, Language::English, reader);
        if (*c.error == 0) {
            ASSERT_TRUE(sheet) << sheet.error().toStdString();
            // The full set of cells is compared, so an extra cell or a shifted column fails as
            // well.
            EXPECT_EQ(sheet->rows, two.rows);
        } else {
            ASSERT_FALSE(sheet);
            EXPECT_TRUE(sheet.error().contains(QString::fromUtf8(c.error))) << sheet.error().toStdString();
        }
    }
}

TEST(XlsReader, TheCellsCrossIntactAndWithinTheirBounds)
{
    // The cells sit at the edges: an empty text that must come back as a cell and not vanish,
    // column 65535 as the largest 16-bit value, a row number above the signed 32-bit range, and
    // 40,000 characters, more than a signed 16-bit length could count. The text outside ASCII
    // shows that the characters keep their encoding.
    lookup::Sheet sheet;
    sheet.rows[0][0] = QString();
    sheet.rows[7][65535] = QStringLiteral("齿形码 ✓");
    sheet.rows[4'000'000'000u][3] = QString(40'000, QLatin1Char('x'));
    const auto bytes = lookup::encodeSheet(sheet, Language::English);
    ASSERT_TRUE(bytes);
    const auto back = lookup::decodeSheet(std::span(reinterpret_cast<const uint8_t *>(bytes->constData()), static_cast<size_t>(bytes->size())),
                                          Language::English);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(back->rows, sheet.rows);
    // A cell that says it holds more than the answer has.
    QByteArray lying = bytes->left(12);
    lying[8] = '\xff';
    lying[9] = '\xff';
    EXPECT_FALSE(lookup::decodeSheet(std::span(reinterpret_cast<const uint8_t *>(lying.constData()), static_cast<size_t>(lying.size())),
                                     Language::English));
}

// freexl's refusals reach the operator in words. A workbook whose shared string table names more
// texts than freexl takes is answered by freexl with success and no workbook: it was refused as a
// "null handle" (freexl error -2).
TEST_F(LookupTable, FreexlsRefusalsSayWhyInWords)
{
    const QString made = workbook(QStringLiteral("teeth.xls"), kTeeth);
    QFile file(made);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // The shared string table: record 0x00FC, its length, the count of all texts, then of the
    // different ones, which this workbook says is one past freexl's bound.
    QByteArray manyTexts = whole;
    // The record number 0x00FC is stored low byte first, hence FC 00.
    const qsizetype sst = manyTexts.indexOf(QByteArray::fromHex("FC00"));
    ASSERT_GT(sst, 0);
    // One more than the bound. The expected message gives the bound itself, 1048576.
    const uint32_t claimed = lookup::kFreexlMaxStrings + 1;
    // The count of different texts starts 8 bytes into the record, after two bytes of number, two
    // of length and four for the count of all texts. It is written low byte first; the texts
    // themselves stay as they were.
    for (int i = 0; i < 4; ++i)
        manyTexts[sst + 8 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
    struct Case {
        const char *name;
        QByteArray bytes;
        Language language;
        const char *said;
    } cases[] = {
        {"more different texts than freexl takes", manyTexts, Language::English, "more than 1048576 different texts"},
        {"the same in Chinese", manyTexts, Language::Chinese, "不同的文字多于 1048576 个"},
        {"a workbook cut short", whole.left(4096), Language::English, "damaged or cut short (read error) (freexl error -8)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = lookup::readFirstSheet(textFile(QStringLiteral("refused.xls"), c.bytes), c.language);
        ASSERT_FALSE(sheet);
        EXPECT_TRUE(sheet.error().contains(QString::fromUtf8(c.said))) << sheet.error().toStdString();
        // The bare null-handle code must not come through in any case; the reason in words has to
        // replace it.
        EXPECT_FALSE(sheet.error().contains(QStringLiteral("-2"))) << sheet.error().toStdString();
    }
    // The unchanged workbook must still read, so the refusals above come from the changed bytes
    // and not from the file as such.
    EXPECT_TRUE(lookup::readFirstSheet(made, Language::English)) << "the workbook as written reads";
}

// A reader that hangs on a workbook is ended when the window stops the import, or at its deadline,
// and the process is gone with it.
TEST(XlsReader, AStopOrTheDeadlineEndsAReaderThatHangs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString workbook = dir.filePath(QStringLiteral("book.xls"));
    const QString reader = dir.filePath(QStringLiteral("reader"));
    {
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes its process number next to the workbook, whose path is its first argument, and
        // then sleeps. Because of exec the sleep keeps that process number; without it, ending the
        // shell could leave the sleep running as a separate process.
        script.write("#!/bin/sh\necho $$ > \"$1.pid\"\nexec sleep 600\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // One case must end through the stop, with a deadline far too long to be the cause; the other
    // gets no stop at all and 300 ms. The reader writes its number before it sleeps, so the short
    // deadline still has to leave time for that.
    struct Case {
        const char *name;
        bool stop;
        std::chrono::milliseconds deadline;
        const char *said;
    } cases[] = {
        {"the window stops the import", true, std::chrono::minutes(10), "the import was stopped"},
        {"the deadline passes", false, std::chrono::milliseconds(300), "did not finish within 0.3 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = workbook + QStringLiteral(".pid");
        // The file of the case before must go first, or the thread below could take the old number
        // for the new reader and stop the import too early.
        QFile::remove(pidFile);
        std::stop_source stop;
        // Stops the read once the reader is up, as a window closed on it does.
        std::jthread closer([&](std::stop_token done) {
            // Runs only in the stop case. It also ends when the test asks it to, so a read that
            // returns before the reader wrote its number does not leave this loop spinning.
            while (c.stop && !done.stop_requested()) {
                QFile pid(pidFile);
                // The line end comes last, so its presence means the whole number has been
                // written.
                if (pid.open(QIODevice::ReadOnly) && pid.readAll().endsWith('\n')) {
                    stop.request_stop();
                    return;
                }
                std::this_thread::yield();
            }
        });
        QElapsedTimer took;
        took.start();
        const auto sheet = lookup::readXlsSheet(workbook, Language::English, reader, stop.get_token(), c.deadline);
        // The helper thread is ended and joined before the checks, so it no longer touches the
        // file when the test reads it below.
        closer.request_stop();
        closer.join();
        // A generous bound for a slow machine, still far below the ten minutes of the deadline and
        // of the sleep.
        EXPECT_LT(took.elapsed(), 60'000) << "not the reader's ten minutes";
        ASSERT_FALSE(sheet);
        EXPECT_TRUE(sheet.error().contains(QString::fromUtf8(c.said))) << sheet.error().toStdString();
        QFile pid(pidFile);
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        const pid_t process = pid.readAll().trimmed().toInt();
        ASSERT_GT(process, 0);
        // Signal 0 sends nothing and only asks whether the process exists. A process that has
        // ended but was not waited for still counts as existing, so this also checks that the
        // reader was collected.
        EXPECT_NE(::kill(process, 0), 0) << "the reader is gone";
    }
}

} // namespace
