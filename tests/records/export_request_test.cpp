// The export request as Orvex writes it and as Folivo reads it, through the one shared layout.
#include "records/export_request/export_request.h"
#include "records/export_request/export_request_parse.h"
#include "records/export_request/screen_image.h"

#include "platform/machine_root.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace records {
namespace {

// Checks the text of an export request from both ends. The first tests compare the writer's output
// with literal lines, the next feed that output to the parser, and the parser tests then use
// hand-written texts with missing, damaged or surplus fields. A path rule is handed to the parser
// as a function; this one takes whatever path it gets, so those tests need no real files. The last
// tests run on a temporary machine root, where the default path rule and the screen image file
// work on a real folder.
const auto anyPath = [](const QString &) { return true; };

// Twelve captions make eleven columns: the first two are joined into one "Date/Time" column.
const std::array<QString, 12> kCaptions = {"Date", "Time", "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9", "V10"};

TEST(ExportRequestText, ScreenPrintOfAMainScreen)
{
    // The digit after the job letter is the language, 0 for Chinese and 1 for English. A screen
    // print has four lines and no line end after the last.
    EXPECT_EQ(screenPrintRequestText(CaptionLanguage::Chinese, "Main", 480, 272),
              "OPExport#B0\r\nMain\r\n480\r\n272");
    // The title is cut to twenty characters, and the twentieth here is the space after "than",
    // which stays.
    EXPECT_EQ(screenPrintRequestText(CaptionLanguage::English, "A title longer than twenty", 800, 480),
              "OPExport#B1\r\nA title longer than \r\n800\r\n480");
}

TEST(ExportRequestText, AlarmHistoryTableInChinese)
{
    // An alarm table puts the colour and width pairs of its columns first and the captions after
    // them, while a record buffer table keeps the three fields of a column together.
    const TableDescription alarms{3, TableData::AlarmHistory, "/root/RunDat/Alarm.db", 0,
                                  {{"0000FF", "0096", "时间"}, {"00FF00", "0044", "编号"}, {"FF0000", "00C8", "内容"}}};
    const QString text = listRequestText(ExportJob::Excel, CaptionLanguage::Chinese, "报警", tableDescriptionText(alarms));
    EXPECT_EQ(text, "OPExport#E0\r\n报警\r\n3\r\n/root/RunDat/Alarm.db\r\n2\r\n"
                    "0000FF\r\n0096\r\n00FF00\r\n0044\r\nFF0000\r\n00C8\r\n时间\r\n编号\r\n内容\r\n");
}

TEST(ExportRequestText, RecordBufferWindowPrintInEnglish)
{
    const QString text = recordBufferRequestText(ExportJob::ListPrint, CaptionLanguage::English, "Rec.2", 2,
                                                 "/root/RunDat/Buffer2.db", kCaptions);
    const QStringList lines = requestLines(text);
    // Six lines of head, then colour, width and caption for each of the eleven columns: 39 lines.
    ASSERT_EQ(lines.size(), 6 + 3 * 11);
    EXPECT_EQ(lines[0], "OPExport#P1");
    EXPECT_EQ(lines[1], "AnnalBuffer[2]");
    EXPECT_EQ(lines[2], "11");
    EXPECT_EQ(lines[3], "/root/RunDat/Buffer2.db");
    EXPECT_EQ(lines[4], "0");
    EXPECT_EQ(lines[5], "0");
    // The joined date and time column is wider than a value column: hex B0 is 176, hex 36 is 54.
    EXPECT_EQ(lines.mid(6, 3), (QStringList{"000000", "B0", "Date/Time"}));
    EXPECT_EQ(lines.mid(9, 3), (QStringList{"000000", "36", "V1"}));
    EXPECT_EQ(lines.last(), "V10");
    // The text ends with a line end, yet the split above gave exactly 39 lines, so no empty line
    // is counted after the last caption.
    EXPECT_TRUE(text.endsWith("\r\n"));
    // In Chinese the brackets hold the whole title that was passed in; the English line above
    // shows just the 2.
    EXPECT_EQ(requestLines(recordBufferRequestText(ExportJob::Excel, CaptionLanguage::Chinese, "记录2", 2, "/f", kCaptions))[1],
              "记录缓冲区[记录2]");
}

TEST(ExportRequestText, LineBreaksInsideAFieldCannotAddLines)
{
    // Written as it stands, this title would make six lines out of four and push its "1" and
    // "/etc" into the places of later fields.
    const QString text = screenPrintRequestText(CaptionLanguage::Chinese, "a\r\n1\r\n/etc", 480, 272);
    EXPECT_EQ(requestLines(text).size(), 4);
    // Four lines of table head and three for the one column make seven; a line break kept in the
    // caption would make an eighth.
    const TableDescription table{1, TableData::RecordBuffer, "/r/Buffer1.db", 1, {{"000000", "36", "x\n/etc/passwd.db"}}};
    EXPECT_EQ(requestLines(tableDescriptionText(table)).size(), 7);
}

TEST(ExportRequestRoundTrip, WhatOrvexWritesFolivoReads)
{
    const TableDescription record{2, TableData::RecordBuffer, "/r/Buffer4.db", 4,
                                  {{"0000FF", "00B0", "日期/时间"}, {"12AB34", "01F4", "温度"}}};
    const TableDescription alarm{3, TableData::AlarmHistory, "/r/Alarm.db", 0,
                                 {{"000001", "0001", "a"}, {"000002", "0002", "b"}, {"000003", "0003", "c"}}};
    const struct {
        const char *name;
        ExportJob job;
        CaptionLanguage language;
        TableDescription table;
        // The number the reader must find on the kind line: 0 for a record buffer, 2 for the alarm
        // history.
        uint8_t kind;
    } cases[] = {
        {"record table to Excel, Chinese", ExportJob::Excel, CaptionLanguage::Chinese, record, 0},
        {"alarm table print, English", ExportJob::ListPrint, CaptionLanguage::English, alarm, 2},
    };
    for (const auto &c : cases) {
        const auto parsed = parseExportRequest(listRequestText(c.job, c.language, "T", tableDescriptionText(c.table)).toUtf8(), anyPath);
        ASSERT_TRUE(parsed) << c.name;
        // The first nine characters are "OPExport#"; what is left, such as "E0", is the job mode.
        EXPECT_EQ(parsed->jobMode, exportRequestFirstLine(c.job, c.language).mid(9)) << c.name;
        EXPECT_EQ(parsed->title, "T") << c.name;
        EXPECT_EQ(parsed->columnCount, c.table.columnCount) << c.name;
        EXPECT_EQ(parsed->recordFilePath, c.table.recordFile) << c.name;
        EXPECT_EQ(parsed->recordKind, c.kind) << c.name;
        // The loop below indexes the parsed columns by the written ones, so a difference in number
        // has to end the test here.
        ASSERT_EQ(parsed->columns.size(), c.table.columns.size()) << c.name;
        for (size_t i = 0; i < c.table.columns.size(); ++i) {
            // The writer passes colour and width on as hex text and the reader gives numbers, so
            // the expected text is converted too: "01F4" becomes 500.
            EXPECT_EQ(parsed->columns[i].color, c.table.columns[i].color.toInt(nullptr, 16)) << c.name << i;
            EXPECT_EQ(parsed->columns[i].width, c.table.columns[i].width.toInt(nullptr, 16)) << c.name << i;
            EXPECT_EQ(parsed->columns[i].caption, c.table.columns[i].caption) << c.name << i;
        }
    }
}

TEST(ExportRequestRoundTrip, RecordBufferWindowRequestReadsAsElevenColumns)
{
    // Ties the twelve captions on the writer's side to the column count the reader relies on; a
    // change to the joining on one side alone shows up here.
    const auto parsed = parseExportRequest(recordBufferRequestText(ExportJob::Excel, CaptionLanguage::English, "Rec.3", 3,
                                                                   "/r/Buffer3.db", kCaptions), anyPath);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->jobMode, "E1");
    EXPECT_EQ(parsed->columnCount, 11);
    EXPECT_EQ(parsed->recordKind, 0);
    ASSERT_EQ(parsed->columns.size(), 11u);
    EXPECT_EQ(parsed->columns[0].width, 0xB0);
    EXPECT_EQ(parsed->columns[0].caption, "Date/Time");
    EXPECT_EQ(parsed->columns[10].width, 0x36);
    EXPECT_EQ(parsed->columns[10].caption, "V10");
}

TEST(ExportRequestParse, FieldRulesOfTheReader)
{
    const struct {
        const char *name;
        QString text;
        // The count the text states, not the number of columns read: the case cut short states 2
        // and yields one column.
        int32_t columnCount;
        uint8_t kind;
        // Expected colours of the columns that were read in full. Hex digits count up to the first
        // other character, so "00FF00zz" gives 0xFF00 and "xyz" gives 0.
        std::vector<int32_t> colors;
        std::vector<int32_t> widths;
    } cases[] = {
        {"count not a number gives 1", "OPExport#E0\r\nT\r\nx\r\n/f.db\r\n0\r\n0\r\nFF\r\n01F4\r\nc\r\n", 1, 0, {0xFF}, {500}},
        {"kind missing gives 0", "OPExport#E0\r\nT\r\n1\r\n/f.db\r\n", 1, 0, {}, {}},
        {"colour: six digits then text", "OPExport#P0\r\nT\r\n1\r\n/f.db\r\n0\r\n0\r\n00FF00zz\r\n36\r\nc\r\n", 1, 0, {0xFF00}, {0x36}},
        {"colour beginning with letters", "OPExport#P0\r\nT\r\n1\r\n/f.db\r\n0\r\n0\r\nxyz\r\n36\r\nc\r\n", 1, 0, {0}, {0x36}},
        {"unknown kind reads no columns", "OPExport#E0\r\nT\r\n1\r\n/f.db\r\n5\r\n0\r\nFF\r\n36\r\nc\r\n", 1, 5, {}, {}},
        {"a column cut short is left out", "OPExport#E0\r\nT\r\n2\r\n/f.db\r\n0\r\n0\r\nFF\r\n36\r\nc\r\n01\r\n", 2, 0, {0xFF}, {0x36}},
        {"LF alone ends a line too", "OPExport#E1\nT\n1\n/f.db\n0\n0\n0A\n0B\nc", 1, 0, {0x0A}, {0x0B}},
    };
    for (const auto &c : cases) {
        const auto parsed = parseExportRequest(c.text, anyPath);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->columnCount, c.columnCount) << c.name;
        EXPECT_EQ(parsed->recordKind, c.kind) << c.name;
        // Gathered into plain lists so that one comparison covers both the number of columns and
        // their values.
        std::vector<int32_t> colors, widths;
        for (const auto &column : parsed->columns) {
            colors.push_back(column.color);
            widths.push_back(column.width);
        }
        EXPECT_EQ(colors, c.colors) << c.name;
        EXPECT_EQ(widths, c.widths) << c.name;
    }
}

TEST(ExportRequestParse, AlarmCaptionLinesFollowAllPairs)
{
    const auto parsed = parseExportRequest(QString("OPExport#E0\r\nT\r\n3\r\n/a.db\r\n2\r\n"
                                                   "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nc1\r\nc2\r\nc3\r\n"), anyPath);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->columns.size(), 3u);
    EXPECT_EQ(parsed->line(12), "c1");
    EXPECT_EQ(parsed->columns[0].color, 1);
    EXPECT_EQ(parsed->columns[2].width, 6);
    EXPECT_EQ(parsed->columns[2].caption, "c3");
}

TEST(ExportRequestParse, AtMostFifteenColumns)
{
    // The text states twenty columns and supplies all of them, so it is the reader's own limit
    // that stops at c14.
    QString text = "OPExport#E0\r\nT\r\n20\r\n/f.db\r\n0\r\n0\r\n";
    for (int i = 0; i < 20; ++i)
        text += "000000\r\n36\r\nc" + QString::number(i) + "\r\n";
    const auto parsed = parseExportRequest(text, anyPath);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->columns.size(), 15u);
    EXPECT_EQ(parsed->columns.back().caption, "c14");
}

TEST(ExportRequestParse, WhatIsNoRequest)
{
    // The first line must begin with "OPExport#" in exactly this case; an empty text, a missing #
    // and small letters all fail alike.
    EXPECT_EQ(parseExportRequest(QString(), anyPath).error(), ExportRequestError::NoRequest);
    EXPECT_EQ(parseExportRequest(QString("OPExport"), anyPath).error(), ExportRequestError::NoRequest);
    EXPECT_EQ(parseExportRequest(QString("opexport#E0"), anyPath).error(), ExportRequestError::NoRequest);
    // The first line is good here, but the bytes ff and fe cannot occur in UTF-8, and that is told
    // apart from a text that is no request.
    EXPECT_EQ(parseExportRequest(QByteArray("OPExport#E0\r\n\xff\xfe"), anyPath).error(), ExportRequestError::NotUtf8);
    // Once the prefix is there, missing fields do not fail the request: the job mode and the
    // record path just come back empty.
    const auto bare = parseExportRequest(QString("OPExport#\r\nTitle\r\n3"), anyPath);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->jobMode.isEmpty());
    EXPECT_EQ(bare->title, "Title");
    EXPECT_TRUE(bare->recordFilePath.isEmpty());
    const auto screen = parseExportRequest(QString("OPExport#B1\r\nMain\r\n480\r\n272"), anyPath);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isListJob());
    EXPECT_EQ(screen->line(3), "480");
    EXPECT_EQ(screen->line(4), "272");
    EXPECT_EQ(screen->languageLetter(), u'1');
}

// Points ZEMLOR_ROOT at a fresh temporary folder for each test, so that paths under the machine
// root can be made and judged without touching a real one.
class MachineRootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
    }
    // The variable belongs to the whole process and would otherwise carry a deleted folder's path
    // into later tests.
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }
    QTemporaryDir root_;
};

TEST_F(MachineRootFixture, RecordPathMustStayInsideTheMachineRoot)
{
    const QString data = platform::programFolder() + "RunDat/";
    // The temporary object is gone at the end of this statement and its folder with it; what
    // remains is a path outside the root.
    const QString outside = QTemporaryDir().path();
    // The link's own path lies under the root and ends in .db, so its text alone gives no ground
    // for refusing it.
    QFile::link("/etc/hostname", platform::programFolder() + "link.db");
    const struct {
        const char *name;
        QString path;
        bool allowed;
    } cases[] = {
        {"a buffer file in the data folder", data + "Buffer1.db", true},
        {"upper-case extension", data + "Alarm.DB", true},
        {"climbs out with ..", data + "../../../../etc/x.db", false},
        {"outside the root", outside + "/Buffer1.db", false},
        {"not a record file name", data + "Buffer1.Temp", false},
        {"relative path", "RunDat/Buffer1.db", false},
        {"link pointing out of the root", platform::programFolder() + "link.db", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordPathInsideMachineRoot(c.path), c.allowed) << c.name;

    // Without a second argument the parser applies its own path rule. A refused path leaves the
    // request valid but empties the path and sets a flag, which tells it apart from a path that
    // was not given.
    const auto parsed = parseExportRequest(QString("OPExport#E0\r\nT\r\n1\r\n/etc/passwd.db\r\n0\r\n"));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->recordFilePath.isEmpty());
    EXPECT_TRUE(parsed->recordFileRefused);
}

TEST_F(MachineRootFixture, ScreenImageIsSavedThenTakenOnce)
{
    QImage image(48, 27, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(saveScreenImage(image));
    EXPECT_TRUE(QFile::exists(screenImagePath()));
    EXPECT_TRUE(screenImagePath().endsWith("/program/OPTemp.Bmp"));
    // Taking the image also deletes the file, so the second call below finds nothing and gives a
    // null image.
    const QImage taken = takeScreenImage();
    EXPECT_EQ(taken.size(), image.size());
    EXPECT_EQ(taken.pixel(3, 3), image.pixel(3, 3));
    EXPECT_FALSE(QFile::exists(screenImagePath()));
    EXPECT_TRUE(takeScreenImage().isNull());
    EXPECT_FALSE(saveScreenImage(QImage()));
}

} // namespace
} // namespace records
