// SQLite record databases as panels write them, made by the sqlite3 program: buffer tables in
// every format, empty and missing tables, bad values, and the alarm history.
#include "record_viewer/record_view/record_viewer.h"
#include "viewer_files.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace dabrin {
namespace {

// Feeds the record viewer SQLite databases made from statement texts and checks what its grid,
// counter and messages show. The fixture's sqlite() runs the statements into a new file, open()
// loads it, and changeFormat or changeBuffer then switch the view; these three viewer calls return
// nothing on success and a message otherwise. The name Alarm.db selects the alarm history, while
// the other names used here are read as buffer tables. Grid cells are addressed column first, with
// the titles in row 0.
const QString kBufferColumns = QStringLiteral(
    "ID INTEGER PRIMARY KEY, N1 TEXT, N2 TEXT, N3 TEXT, N4 TEXT, N5 TEXT, N6 TEXT, N7 TEXT, N8 TEXT, N9 TEXT, "
    "N10 TEXT, N11 TEXT, N12 TEXT");

QString bufferTable(int n)
{
    return QStringLiteral("CREATE TABLE Buffer%1 (%2);\n").arg(n).arg(kBufferColumns);
}

// Buffer1 has two records, Buffer2 none, Buffer4 an x where a number belongs, and Buffer3 is left
// out; the buffer tests count on each of these. This text must be defined after kBufferColumns, as
// both are built at start-up in the order they stand in the file.
const QString kRecordDatabase = bufferTable(1) + bufferTable(2) + bufferTable(4) + QStringLiteral(
    "INSERT INTO Buffer1 VALUES (1, '2024-05-06', '10:11:12', '1', '32768', '65535', '65535', '4', '5', '6', '7', "
    "'8', '9');\n"
    "INSERT INTO Buffer1 VALUES (2, '2024-05-06', '10:11:13', '0', '16320', '0', '0', '0', '0', '0', '0', '0', "
    "'0');\n"
    "INSERT INTO Buffer4 VALUES (9, 'd', 't', '1', '2', 'x', '4', '5', '6', '7', '8', '9', '10');\n");

using SqliteLoading = testing::ViewerFiles;

TEST_F(SqliteLoading, BufferTablesInEveryFormat)
{
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(sqlite(QStringLiteral("panel.db"), kRecordDatabase)), std::nullopt);
    EXPECT_TRUE(viewer.bufferEnabled());
    EXPECT_TRUE(viewer.formatEnabled());
    EXPECT_EQ(viewer.counter(), 2);
    EXPECT_EQ(viewer.counterColour(), CounterColour::Olive);
    const RecordGrid &grid = viewer.grid();
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("数据ID"));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("2024-05-06"));
    EXPECT_EQ(grid.cell(2, 2), QStringLiteral("10:11:13"));
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("32768"));

    // Registers start at column 3, after number, date and time. The 16-bit formats show ten of
    // them, 13 columns in all; the 32-bit ones join pairs, low word first, which leaves five and 8
    // columns. Record 1 starts with 1 and 32768, giving 0x80000001, or -2147483647 signed; its
    // pair of 65535 gives -1. In record 2, 0 and 16320 join to 0x3FC00000, which is 1.5 as a
    // float.
    const struct {
        DisplayFormat format;
        int columns;
        int column;
        int row;
        const char *text;
    } cases[] = {
        {DisplayFormat::Signed16, 13, 5, 1, "-1"},
        {DisplayFormat::Signed32, 8, 3, 1, "-2147483647"},
        {DisplayFormat::Signed32, 8, 4, 1, "-1"},
        {DisplayFormat::Hex32, 8, 3, 1, "80000001"},
        {DisplayFormat::Float32, 8, 3, 2, "1.500000"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(viewer.changeFormat(int(c.format)), std::nullopt) << c.text;
        EXPECT_EQ(grid.columnCount(), c.columns) << c.text;
        EXPECT_EQ(grid.cell(c.column, c.row), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST_F(SqliteLoading, ValuesWiderThanARegisterAreShown)
{
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(sqlite(QStringLiteral("wide.db"), bufferTable(1) + QStringLiteral(
        "INSERT INTO Buffer1 VALUES (1, 'd', 't', '70000', '65536', '-40000', '1', '2', '3', '4', '5', '6', '7');\n"))),
              std::nullopt);
    EXPECT_EQ(viewer.counter(), 1);
    // A value outside 16 bits is shown as stored, even as Signed16, where 65535 in the test above
    // turns into -1 but 70000 stays 70000. In Hex32 the second register's low word is 0, so just
    // 1170 is left of the pair.
    const struct {
        DisplayFormat format;
        int column;
        const char *text;
    } cases[] = {
        {DisplayFormat::Unsigned16, 3, "70000"},
        {DisplayFormat::Unsigned16, 4, "65536"},
        {DisplayFormat::Unsigned16, 5, "-40000"},
        {DisplayFormat::Unsigned16, 6, "1"},
        {DisplayFormat::Signed16, 3, "70000"},
        // The 32-bit formats join the registers' low words: 70000 is 0x11170, 65536 is 0x10000.
        {DisplayFormat::Hex32, 3, "00001170"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(viewer.changeFormat(int(c.format)), std::nullopt) << c.text;
        EXPECT_EQ(viewer.grid().cell(c.column, 1), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST_F(SqliteLoading, EmptyMissingAndBrokenBufferTables)
{
    // Indexes count from 0 and the messages from 1, so index 3 opens Buffer4 and speaks of #4. An
    // existing but empty table leaves the old grid in place under another caption; the other cases
    // clear it.
    const struct {
        const char *name;
        int index;
        const char *caption;
        const char *text;
        int rowsAfter;   // 3: the two rows of Buffer1 stay, 2: emptied
    } cases[] = {
        {"empty table keeps the grid", 1, "Tarnello", "< 记录#2 > 没有数据！", 3},
        {"missing table empties it", 2, "Dabrin", "< 记录#3 > 没有创建！", 2},
        {"a value that is no number", 3, "Dabrin", "< 记录#4 > 没有创建！", 2},
        {"no table past twelve", 11, "Dabrin", "< 记录#12 > 没有创建！", 2},
    };
    const QString path = sqlite(QStringLiteral("panel.db"), kRecordDatabase);
    for (const auto &c : cases) {
        RecordViewer viewer;
        ASSERT_EQ(viewer.open(path), std::nullopt);
        const auto message = viewer.changeBuffer(c.index);
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(message->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(message->text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(viewer.grid().rowCount(), c.rowsAfter) << c.name;
        // An emptied grid keeps its titles and one more row, so 2 rows go with a count of 0, while
        // 3 rows give 3 - 1 = 2 records.
        EXPECT_EQ(viewer.counter(), c.rowsAfter - 1 == 2 ? 2 : 0) << c.name;
    }
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(path), std::nullopt);
    EXPECT_EQ(viewer.changeBuffer(12), std::nullopt) << "no item 12";
    EXPECT_EQ(viewer.bufferIndex(), 0);
}

TEST_F(SqliteLoading, AlarmDatabaseByNameOnly)
{
    const QString alarms = QStringLiteral(
        "CREATE TABLE Ldata (ID INTEGER PRIMARY KEY, N0 TEXT, N1 TEXT, N2 TEXT);\n"
        "INSERT INTO Ldata VALUES (3, '2024-05-06/10:11:12', '17', '油压低 P2');\n");
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(sqlite(QStringLiteral("Alarm.db"), alarms)), std::nullopt);
    EXPECT_EQ(viewer.grid().columnCount(), 4);
    EXPECT_EQ(viewer.grid().cell(0, 1), QStringLiteral("3"));
    EXPECT_EQ(viewer.grid().cell(1, 1), QStringLiteral("2024-05-06/10:11:12"));
    EXPECT_EQ(viewer.grid().cell(3, 1), QStringLiteral("油压低 P2"));
    EXPECT_EQ(viewer.counter(), 1);
    EXPECT_FALSE(viewer.formatEnabled());
    EXPECT_FALSE(viewer.bufferEnabled());

    // The same statements under another name: the match is case-sensitive, so this file is taken
    // for a record database. The failed open also clears the alarm record loaded just before.
    const auto lower = viewer.open(sqlite(QStringLiteral("alarm.db"), alarms));
    ASSERT_TRUE(lower) << "a lower-case name is a record database without Buffer1";
    EXPECT_EQ(lower->text, QStringLiteral("< 记录#1 > 没有创建！"));
    EXPECT_EQ(viewer.counter(), 0);
}

TEST_F(SqliteLoading, BrokenAlarmDatabasesAreInvalid)
{
    const struct {
        const char *name;
        const char *statements;
    } cases[] = {
        {"no Ldata table", "CREATE TABLE Other (ID INTEGER);\n"},
        {"Ldata without its text column", "CREATE TABLE Ldata (ID INTEGER, N0 TEXT, N1 TEXT);\n"},
    };
    for (const auto &c : cases) {
        RecordViewer viewer;
        const auto message = viewer.open(sqlite(QStringLiteral("Alarm.db"), QString::fromLatin1(c.statements)));
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(message->text, QStringLiteral("Invalid Database")) << c.name;
    }
}

TEST_F(SqliteLoading, SqliteStartOnAnythingElseFailsCleanlyAndWritesNothing)
{
    std::vector<uint8_t> bytes(4096, 0xEE);
    // Sixteen bytes, the fifteen characters and the closing zero, form the start of a real SQLite
    // file; the 0xEE filling behind them is no valid database.
    std::copy_n("SQLite format 3", 16, bytes.begin());
    const QString path = write(QStringLiteral("Buffer1.db"), bytes);
    RecordViewer viewer;
    const auto message = viewer.open(path);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, QStringLiteral("< 记录#1 > 没有创建！"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Opening must leave the file byte for byte as it was. SQLite names its rollback journal after
    // the database with -journal added, so such a file would betray a started write.
    EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char *>(bytes.data()), 4096));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

} // namespace
} // namespace dabrin
