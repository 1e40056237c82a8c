// Opening both kinds of record file: detection, the grid's rows and layouts, the messages, and
// the reloads of a format or buffer change.
#include "record_viewer/record_view/record_viewer.h"
#include "viewer_files.h"

#include <gtest/gtest.h>

namespace dabrin {
namespace {

using testing::alarmFileBytes;
using testing::bufferFileBytes;
using testing::bufferRecord;

// Writes record files byte by byte, opens them with a RecordViewer and checks the grid, the
// counter, the caption, the enabled choices and any message. The detection tests need no file and
// go straight to the free functions. A successful open returns no message, so comparing with
// nullopt is the check for success. Format changes read the file again from its path, and some
// tests rely on this by rewriting the file between two calls.
std::vector<uint8_t> withStart(std::vector<uint8_t> bytes, const char *start)
{
    // Overwrites the first bytes in place without adding the terminating zero, so the vector must
    // already be at least as long as the text.
    std::copy_n(start, std::strlen(start), bytes.begin());
    return bytes;
}

// Collects one grid row as texts for comparison with a whole list. Row 0 holds the headings and
// records start at row 1; cell() takes the column first.
QStringList row(const RecordGrid &grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << grid.cell(c, r);
    return cells;
}

TEST(FileDetection, TagFirstThenSqliteStart)
{
    // A record file without records is just its 32-byte header.
    const auto tagged = bufferFileBytes({});
    std::vector<uint8_t> sqliteStart(100, 0);
    std::vector<uint8_t> shortSqlite{'S', 'Q', 'L', 'i', 't', 'e'};
    std::vector<uint8_t> lowerSqlite = withStart(sqliteStart, "sqlite");
    // The tag is tested before the SQLite start, so a header whose first six bytes read "SQLite"
    // still counts as a record file. 31 of the 32 header bytes are not enough for the tag, while
    // six bytes are enough for SQLite.
    const struct {
        const char *name;
        std::vector<uint8_t> head;
        FileKind kind;
    } cases[] = {
        {"record-file tag", tagged, FileKind::RecordFile},
        {"\"SQLite\" before a good tag is still a record file", withStart(tagged, "SQLite"), FileKind::RecordFile},
        {"\"SQLite\" start without the tag", withStart(sqliteStart, "SQLite"), FileKind::Sqlite},
        {"six bytes \"SQLite\" alone", shortSqlite, FileKind::Sqlite},
        {"lower-case sqlite", lowerSqlite, FileKind::Invalid},
        {"tag cut short", std::vector<uint8_t>(tagged.begin(), tagged.begin() + 31), FileKind::Invalid},
        {"nothing", {}, FileKind::Invalid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detectFileKind(c.head), c.kind) << c.name;
}

TEST(FileDetection, OnlyTheExactNameIsTheAlarmHistory)
{
    // Only the part after the last slash or backslash counts, and its case matters. A folder
    // called Alarm.db therefore does not turn the Buffer1.db inside it into an alarm history.
    const struct {
        const char *path;
        ContentKind kind;
    } cases[] = {
        {"/data/Alarm.db", ContentKind::Alarm},
        {"C:\\data\\Alarm.db", ContentKind::Alarm},
        {"Alarm.db", ContentKind::Alarm},
        {"/data/alarm.db", ContentKind::Buffer},
        {"/data/Alarm.db.bak", ContentKind::Buffer},
        {"/Alarm.db/Buffer1.db", ContentKind::Buffer},
    };
    for (const auto &c : cases)
        EXPECT_EQ(contentKindForPath(QString::fromLatin1(c.path)), c.kind) << c.path;
}

using RecordLoading = testing::ViewerFiles;

TEST_F(RecordLoading, BinaryBufferRowsAreWholeRecordsAfterTheHeader)
{
    // The header and each buffer record take 32 bytes, so 72 bytes are the header, one record and
    // 8 left over. A partial record at the end is skipped without a message.
    const struct {
        const char *name;
        size_t records;
        size_t tail;
        int shown;
        size_t fileBytes;
    } cases[] = {
        {"32 x 5 bytes show four records", 4, 0, 4, 160},
        {"40 bytes: the header and 8 bytes, no whole record, the 8 ignored", 0, 8, 0, 40},
        {"72 bytes show one record, the last 8 ignored", 1, 8, 1, 72},
        {"header alone shows none", 0, 0, 0, 32},
    };
    for (const auto &c : cases) {
        std::vector<records::BufferRecord> rows;
        for (size_t i = 0; i < c.records; ++i)
            rows.push_back(bufferRecord(static_cast<uint32_t>(i), {uint16_t(i), 0xFFFF}));
        RecordViewer viewer;
        const std::vector<uint8_t> bytes = bufferFileBytes(rows, c.tail);
        // Checks the test's own file before the viewer sees it, so a wrong size is not mistaken
        // for a loading error.
        ASSERT_EQ(bytes.size(), c.fileBytes) << c.name;
        EXPECT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), bytes)), std::nullopt) << c.name;
        EXPECT_EQ(viewer.counter(), c.shown) << c.name;
        // One row for the headings plus one for each record, but never fewer than two: no records
        // still gives 2 rows, four records give 5.
        EXPECT_EQ(viewer.grid().rowCount(), std::max(c.shown + 1, 2)) << c.name;
        EXPECT_TRUE(viewer.formatEnabled()) << c.name;
        EXPECT_FALSE(viewer.bufferEnabled()) << c.name;
    }
}

TEST_F(RecordLoading, BinaryBufferCellsAndTitles)
{
    const QString path = write(QStringLiteral("Buffer3.db"),
                               bufferFileBytes({bufferRecord(7, {1, 0x8000, 65535, 3, 4, 5, 6, 7, 8, 9})}));
    RecordViewer viewer;
    // Titles are set before the open because the headings are written during loading. Entries from
    // 12 on are the English titles and must not appear in this Chinese grid. Entry 2 heads column
    // 3, because the record number in column 0 has no title of its own.
    viewer.titles()[0] = QStringLiteral("日期");
    viewer.titles()[12] = QStringLiteral("Date");
    viewer.titles()[2] = QStringLiteral("压力");
    ASSERT_EQ(viewer.open(path), std::nullopt);
    // The reference stays in use across the format changes below, so a reload has to refill this
    // same grid and not replace it.
    const RecordGrid &grid = viewer.grid();
    EXPECT_EQ(grid.columnCount(), 13);
    // Titles nobody edited show what their column holds, so that the grid and its workbook
    // carry a head for every column.
    EXPECT_EQ(row(grid, 0).mid(0, 5), (QStringList{"数据ID", "日期", "时间", "压力", "数据2"}));
    EXPECT_EQ(row(grid, 1), (QStringList{"7", "2024-01-31", "08:05:09", "1", "32768", "65535", "3", "4", "5", "6",
                                         "7", "8", "9"}));
    EXPECT_EQ(grid.columnWidth(0), 60);
    EXPECT_EQ(grid.columnWidth(2), 82);
    EXPECT_EQ(grid.columnWidth(3), 62);
    EXPECT_EQ(viewer.counterText(), QStringLiteral("数据条数:1"));
    EXPECT_EQ(viewer.counterColour(), CounterColour::Blue);
    EXPECT_EQ(viewer.caption(), QStringLiteral("HMI 数据库浏览器 V1.66 -[ ") + path + QStringLiteral(" ]"));

    // The ten words become five joined values, so 13 columns shrink to 8. The words 65535 and 3
    // give 3 * 65536 + 65535 = 262143, and 4 and 5 give 327684.
    ASSERT_EQ(viewer.changeFormat(int(DisplayFormat::Signed32)), std::nullopt);
    EXPECT_EQ(grid.columnCount(), 8);
    EXPECT_EQ(grid.columnWidth(3), 125);
    EXPECT_EQ(row(grid, 1), (QStringList{"7", "2024-01-31", "08:05:09", "-2147483647", "262143", "327684",
                                         "458758", "589832"}));
    ASSERT_EQ(viewer.changeFormat(int(DisplayFormat::Hex32)), std::nullopt);
    EXPECT_EQ(grid.cell(3, 1), QStringLiteral("80000001"));
    ASSERT_EQ(viewer.changeFormat(int(DisplayFormat::Signed16)), std::nullopt);
    EXPECT_EQ(grid.columnCount(), 13);
    // Column 5 is the third word, 65535, which reads as -1 when signed.
    EXPECT_EQ(grid.cell(5, 1), QStringLiteral("-1"));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("数据ID"));
}

TEST_F(RecordLoading, DynamicLoadTellsEachRowInOrder)
{
    const QString path = write(QStringLiteral("Buffer1.db"),
                               bufferFileBytes({bufferRecord(0, {}), bufferRecord(1, {}), bufferRecord(2, {})}));
    RecordViewer viewer;
    std::vector<int> told;
    // The callback runs after the row has been filled: its record number can already be read back,
    // and it is one less than the row because records here count from 0.
    viewer.setRowFilled([&](int r) {
        told.push_back(r);
        EXPECT_EQ(viewer.grid().cell(0, r), QString::number(r - 1));
    });
    viewer.open(path);
    EXPECT_TRUE(told.empty()) << "told while the dynamic load is off";
    viewer.setDynamicLoad(true);
    viewer.open(path);
    // The heading row is not reported, so the first row told is 1.
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
}

TEST_F(RecordLoading, BinaryAlarmHistory)
{
    records::AlarmRecord alarm{12, {2023, 12, 1, 23, 0, 7}, 201, records::alarmTextUnits(u"温度过高 T1")};
    records::AlarmRecord full{13, {2023, 12, 2, 0, 0, 0}, 5, {}};
    full.text.fill(u'x');   // fifty units and no zero: the text ends with the field
    RecordViewer viewer;
    // The language is set before the open so that the headings are written in English from the
    // start.
    viewer.setLanguage(Language::English);
    ASSERT_EQ(viewer.open(write(QStringLiteral("Alarm.db"), alarmFileBytes({alarm, full}))), std::nullopt);
    const RecordGrid &grid = viewer.grid();
    EXPECT_EQ(row(grid, 0), (QStringList{"Data ID", "Alarm Time", "Alarm No.", "Alarm Content"}));
    // Date and time share one column, joined by a slash, with each part padded with zeros to its
    // full width.
    EXPECT_EQ(row(grid, 1), (QStringList{"12", "2023-12-01/23:00:07", "201", "温度过高 T1"}));
    // The text must stop after fifty units even without a closing zero, or the next bytes of the
    // file would run into it.
    EXPECT_EQ(grid.cell(3, 2), QString(50, QLatin1Char('x')));
    EXPECT_EQ(grid.columnWidth(1), 150);
    EXPECT_EQ(grid.columnWidth(3), 200);
    EXPECT_FALSE(viewer.formatEnabled());
    EXPECT_EQ(viewer.counterText(), QStringLiteral("Sum Data:2"));
}

TEST_F(RecordLoading, WhatIsNoRecordFileIsAnInvalidDatabase)
{
    // Flips a single bit inside the header of an otherwise good file, so that nothing but the tag
    // can be the reason for the refusal.
    const auto badTag = [] {
        auto bytes = bufferFileBytes({bufferRecord(0, {})});
        bytes[20] ^= 1;
        return bytes;
    }();
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"tag differs in one byte", badTag},
        {"empty file", {}},
        {"text file", {'h', 'e', 'l', 'l', 'o'}},
    };
    // A new viewer for each case, so a blank grid cannot be left over from the case before.
    for (const auto &c : cases) {
        RecordViewer viewer;
        const auto message = viewer.open(write(QStringLiteral("Buffer1.db"), c.bytes));
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(message->caption, QStringLiteral("Dabrin")) << c.name;
        EXPECT_EQ(message->text, QStringLiteral("Invalid Database")) << c.name;
        EXPECT_EQ(viewer.grid().rowCount(), 2) << c.name;
        EXPECT_EQ(viewer.grid().columnCount(), 2) << c.name;
        EXPECT_FALSE(viewer.formatEnabled()) << c.name;
    }
    RecordViewer viewer;
    // For a path that does not exist only the presence of a message is checked, not its text.
    EXPECT_TRUE(viewer.open(dir_.filePath(QStringLiteral("missing.db"))));
}

TEST_F(RecordLoading, FormatChangeRereadsTheFileAndRefusesOneThatChanged)
{
    const QString path = write(QStringLiteral("Buffer1.db"), bufferFileBytes({bufferRecord(0, {5})}));
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(path), std::nullopt);
    // Replaces the file behind the open viewer. The format change must then show two records,
    // which proves that it reads the file again and does not convert the cells it already has.
    write(QStringLiteral("Buffer1.db"), bufferFileBytes({bufferRecord(0, {5}), bufferRecord(1, {6})}));
    ASSERT_EQ(viewer.changeFormat(int(DisplayFormat::Signed16)), std::nullopt);
    EXPECT_EQ(viewer.counter(), 2);
    EXPECT_EQ(viewer.grid().cell(3, 2), QStringLiteral("6"));

    // The new content starts like an SQLite file, a different kind from the one that was opened,
    // so the format change refuses it.
    write(QStringLiteral("Buffer1.db"), {'S', 'Q', 'L', 'i', 't', 'e', 0});
    const auto message = viewer.changeFormat(int(DisplayFormat::Unsigned16));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, QStringLiteral("Invalid Database"));
    // A refused reload leaves the blank grid and a count of zero, so rows from the earlier load do
    // not remain on view.
    EXPECT_EQ(viewer.grid().rowCount(), 2);
    EXPECT_EQ(viewer.counter(), 0);
}

TEST_F(RecordLoading, ClearAndLanguageSwitch)
{
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("B.db"), bufferFileBytes({bufferRecord(0, {})}))), std::nullopt);
    EXPECT_EQ(viewer.counter(), 1);
    // The switch rewrites the counter's text and the caption in the new language. The count
    // survives, but the caption no longer carries the file's path.
    viewer.applyLanguage(Language::English);
    EXPECT_EQ(viewer.counterText(), QStringLiteral("Sum Data:1")) << "one record leaves two rows and still counts";
    EXPECT_EQ(viewer.caption(), QStringLiteral("HMI Database Browser V1.66"));
    EXPECT_EQ(viewer.bufferNames().front(), QStringLiteral("Reco#1"));

    ASSERT_EQ(viewer.open(write(QStringLiteral("B.db"), bufferFileBytes({bufferRecord(0, {}), bufferRecord(1, {})}))),
              std::nullopt);
    viewer.applyLanguage(Language::Chinese);
    EXPECT_EQ(viewer.counter(), 2);
    // Clearing turns the format choice off and leaves the headings with one blank row, which the
    // counter does not count as a record.
    viewer.clear();
    EXPECT_FALSE(viewer.formatEnabled());
    EXPECT_EQ(viewer.counterText(), QStringLiteral("数据条数:0"));
    EXPECT_EQ(viewer.grid().rowCount(), 2);
    EXPECT_EQ(viewer.grid().cell(0, 1), QString());
}

} // namespace
} // namespace dabrin
