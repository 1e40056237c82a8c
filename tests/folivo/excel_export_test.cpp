// The Excel export into the workbook stand-in: each workbook is read back from its .xlsx file by
// Python's zipfile and XML reader, so that what Excel would show is checked, not our own model.
#include "folivo_fixture.h"

#include "list_export/excel/excel_export.h"
#include "list_export/job/dialog_setup.h"
#include "list_export/job/list_columns.h"
#include "tests/support/read_xlsx.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace folivo {
namespace {

// Lets the request parser accept whatever path a test names, so that its path check does not get
// in the way.
const auto anyPath = [](const QString &) { return true; };

// A list request: kind 0 with three lines per column, kind 2 with pairs and then the captions.
QString listRequest(const QString &file, int kind, const std::vector<ListColumn> &columns, int count = -1)
{
    // A negative count stands for the real number of columns. A test can pass its own, such as 0,
    // to write a request that names no columns.
    QString text = QStringLiteral("OPExport#E0\r\nT\r\n%1\r\n%2\r\n%3\r\n").arg(count < 0 ? int(columns.size()) : count).arg(file).arg(kind);
    // Upper-case hexadecimal, padded with zeros to a fixed length: a width of 305 becomes 0131, a
    // colour of 0xFF becomes 0000FF.
    const auto hex = [](int value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QChar(u'0')).toUpper(); };
    if (kind == 0) {
        // Kind 0 has one more line ahead of its columns; kind 2 goes straight on to them.
        text += "0\r\n";
        for (const ListColumn &c : columns)
            text += hex(c.color, 6) + "\r\n" + hex(c.width, 4) + "\r\n" + c.caption + "\r\n";
        return text;
    }
    for (const ListColumn &c : columns)
        text += hex(c.color, 6) + "\r\n" + hex(c.width, 4) + "\r\n";
    for (const ListColumn &c : columns)
        text += c.caption + "\r\n";
    return text;
}

// Builds a job from a request text and the dialog's choices. By the results below, the first two
// numbers are the title's and the data's font sizes, the fourth turns on the columns' own colours
// in the header, and the last is the data colour. The parse result is used without a check, so the
// request must be one that parses.
FolivoJob jobFor(const QString &request, DialogState state = {24, 11, 0, 0, 2, 0x0000FF, 0x112233})
{
    FolivoJob job;
    job.request = *records::parseExportRequest(request, anyPath);
    job.options = {QStringLiteral("温度记录"), state};
    job.tag = kRecordListTag;
    return job;
}

// Runs an export and reads its workbook back through a few lookups, so that the tests can name
// cells as Excel does.
class FolivoExcel : public FolivoRootTest {
protected:
    // The one workbook the export showed, as the reader script sees it.
    QJsonObject workbook(const ExcelExport &result)
    {
        EXPECT_EQ(result.outcome, ExcelOutcome::Shown) << result.error.toStdString();
        // Anything but exactly one file gives an empty object; the test's checks then fail one by
        // one instead of reading a file that is not there.
        if (!result.excel || result.excel->shownFiles().size() != 1)
            return {};
        return testing_support::readXlsx(result.excel->shownFiles().front());
    }
    // A cell the file lacks gives an empty object and no error, so a mistyped reference looks like
    // an empty cell.
    static QJsonObject cell(const QJsonObject &book, const char *ref) { return book["cells"].toObject()[ref].toObject(); }
    static QJsonValue font(const QJsonObject &book, const char *ref, const char *key)
    {
        return cell(book, ref)["font"].toObject()[key];
    }

    ExcelExport run(const FolivoJob &job, uint64_t *started = nullptr)
    {
        return WriteExcel(job, job.request.recordFilePath, job.options.title, outside::excel::createApplication,
                          {[started](uint64_t n) { if (started) *started = n; }, {}});
    }
};

// Row 1 is the title, row 2 the header, and record n stands in row n + 2, so ten records end in
// row 12. Widths in the request are tenths of a character with the remainder dropped: 500 gives
// 50, 305 gives 30, 120 gives 12.
TEST_F(FolivoExcel, ThreeColumnsOfTenRecords)
{
    const QString file = writeFile("Buffer1.db", bufferFileBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const auto job = jobFor(listRequest(file, 0, {{"Time", 500, 0xFF}, {"V1", 305, 0xFF00}, {"<V&2>", 120, 0xFF0000}}));
    uint64_t started = 0;
    const QJsonObject book = workbook(run(job, &started));
    // The callback reports the number of records, without the title and header rows.
    EXPECT_EQ(started, 10u);
    EXPECT_EQ(book["merges"].toArray().first().toString(), "A1:C1");
    const QJsonObject title = cell(book, "A1");
    EXPECT_EQ(title["value"].toString(), "温度记录");
    EXPECT_EQ(title["font"].toObject()["name"].toString(), "楷体_GB2312");
    EXPECT_EQ(title["font"].toObject()["size"].toDouble(), 24);
    EXPECT_TRUE(title["font"].toObject()["bold"].toBool());
    EXPECT_EQ(title["horizontal"].toString(), "center");
    // Row heights follow the font sizes: 24 for the title gives 34, and 11 for the data gives 19.
    EXPECT_EQ(book["heights"].toObject()["1"].toDouble(), 34);
    EXPECT_EQ(book["heights"].toObject()["2"].toDouble(), 19);
    EXPECT_EQ(book["widths"].toObject()["1"].toDouble(), 50);
    EXPECT_EQ(book["widths"].toObject()["2"].toDouble(), 30);
    EXPECT_EQ(book["widths"].toObject()["3"].toDouble(), 12);
    EXPECT_EQ(cell(book, "C2")["value"].toString(), "<V&2>");
    EXPECT_EQ(font(book, "B2", "color").toString(), "FF332211");   // single colour: the data colour, 0x00BBGGRR
    EXPECT_EQ(cell(book, "A3")["value"].toString(), "2024-03-07/09:05:00");
    EXPECT_EQ(cell(book, "B3")["value"].toDouble(), 1);
    EXPECT_EQ(cell(book, "C12")["value"].toDouble(), 11);                 // record 10, value 2
    EXPECT_FALSE(book["cells"].toObject().contains("D3"));                // three columns: values 1 and 2
    // The corners of the table and one cell inside it, enough to show that the frame covers header
    // and data alike.
    for (const char *ref : {"A2", "C2", "A12", "C12", "B7"}) {
        EXPECT_TRUE(cell(book, ref)["framed"].toBool()) << ref;
        EXPECT_EQ(cell(book, ref)["vertical"].toString(), "center") << ref;
    }
    // Row 13 would be an eleventh record; no frame or value may reach it.
    EXPECT_FALSE(book["cells"].toObject().contains("A13"));
    EXPECT_FALSE(cell(book, "A1")["framed"].toBool());
    EXPECT_EQ(font(book, "C12", "color").toString(), "FF332211");
    EXPECT_EQ(font(book, "C12", "size").toDouble(), 11);
    // The export's temporary file must be gone once it is done.
    EXPECT_FALSE(QFileInfo::exists(path("Buffer1.Temp")));
}

// A buffer list puts the time in column A and values after it, as many as there are columns left
// but ten at most, so K is the last one filled. An alarm list fills three cells whatever the
// number of columns in the request.
TEST_F(FolivoExcel, WhichCellsARowFills)
{
    struct Case {
        const char *name;
        int kind;
        int columns;
        std::vector<const char *> filled, empty;
    };
    const Case cases[] = {
        {"a buffer list of 11 columns has ten values", 0, 11, {"A3", "B3", "K3"}, {"L3"}},
        {"a buffer list of 13 columns leaves 12 and 13 empty", 0, 13, {"K3"}, {"L3", "M3"}},
        {"a buffer list of 5 columns has four values", 0, 5, {"E3"}, {"F3"}},
        {"an alarm list of one column still fills three", 2, 1, {"A3", "B3", "C3"}, {"D3"}},
    };
    for (const Case &c : cases) {
        // One record is enough, as the checks look at row 3 alone. The alarm text holds markup and
        // a control character for the check at the end.
        const QString file = c.kind == 0 ? writeFile("Buffer1.db", bufferFileBytes({100}))
                                         : writeFile("Alarm.db", alarmFileBytes({{4, u"油压<低>&\x01"}}));
        std::vector<ListColumn> columns(static_cast<size_t>(c.columns), ListColumn{"C", 100, 0});
        const QJsonObject book = workbook(run(jobFor(listRequest(file, c.kind, columns))));
        for (const char *ref : c.filled)
            EXPECT_FALSE(cell(book, ref)["value"].isNull()) << c.name << " " << ref;
        // On a temporary object that is not const, operator[] creates a missing key as null, so
        // isNull holds for a cell absent from the file as well as for one that has just a format.
        for (const char *ref : c.empty)
            EXPECT_TRUE(cell(book, ref)["value"].isNull()) << c.name << " " << ref;
        if (c.kind == 2) {
            EXPECT_EQ(cell(book, "B3")["value"].toDouble(), 4) << c.name;
            // Markup survives; a control character XML cannot hold is left out.
            EXPECT_EQ(cell(book, "C3")["value"].toString(), "油压<低>&") << c.name;
        }
    }
}

TEST_F(FolivoExcel, PerColumnColoursInTheHeader)
{
    const QString file = writeFile("Buffer1.db", bufferFileBytes({1}));
    // The fourth number is 1 here, where the default state has 0: each heading takes its column's
    // colour in place of the data colour.
    DialogState colour{20, 12, 0, 1, 2, 0, 0x112233};
    const QJsonObject book = workbook(run(jobFor(listRequest(file, 0, {{"A", 100, 0x0000FF}, {"B", 100, 0xFF0000}}), colour)));
    EXPECT_EQ(font(book, "A2", "color").toString(), "FFFF0000");   // 0x00BBGGRR red
    EXPECT_EQ(font(book, "B2", "color").toString(), "FF0000FF");
    EXPECT_EQ(font(book, "A3", "color").toString(), "FF332211");   // data rows: the data colour
}

// Two files are tried, a header with nothing after it and one with two records whose header was
// altered. Neither is an error: the workbook is still shown, with its title and framed headings.
TEST_F(FolivoExcel, FilesWithoutRecordsGiveTitleAndHeaderOnly)
{
    auto wrongTag = bufferFileBytes({1, 2});
    // With this one byte changed the file counts as holding no records, although both are still in
    // it.
    wrongTag[13] = '!';
    for (const auto &bytes : {records::headerRecord(records::RecordKind::Buffer), wrongTag}) {
        const QString file = writeFile("Buffer1.db", bytes);
        const QJsonObject book = workbook(run(jobFor(listRequest(file, 0, {{"A", 100, 0}, {"B", 100, 0}, {"C", 100, 0}}))));
        EXPECT_TRUE(cell(book, "C2")["framed"].toBool());
        EXPECT_FALSE(cell(book, "A3")["framed"].toBool());
        EXPECT_TRUE(cell(book, "A3")["value"].isNull());
        EXPECT_EQ(cell(book, "A1")["value"].toString(), "温度记录");
        EXPECT_FALSE(QFileInfo::exists(path("Buffer1.Temp")));
    }
}

// Goes through the ways an export stops, in the order they are met: no record file, no Excel, then
// a call Excel refuses. Each has its own outcome, and the temporary file must not outlive those
// that got as far as the record file.
TEST_F(FolivoExcel, WhatEndsTheExportEarly)
{
    const QString file = writeFile("Buffer1.db", bufferFileBytes({1}));
    bool asked = false;
    // Plays a machine without Excel by returning a null pointer, and notes that it was asked,
    // which shows how far the export got.
    const ExcelFactory missing = [&] { asked = true; return std::unique_ptr<outside::excel::Application>(); };
    auto job = jobFor(listRequest(file, 0, {{"A", 100, 0}}));
    EXPECT_EQ(WriteExcel(job, path("Nothing.db"), "T", missing).outcome, ExcelOutcome::NoRecordFile);
    EXPECT_FALSE(asked);   // no record file: no Excel is started
    EXPECT_EQ(WriteExcel(job, file, "T", missing).outcome, ExcelOutcome::ExcelMissing);
    EXPECT_FALSE(QFileInfo::exists(path("Buffer1.Temp")));
    struct Case {
        const char *name;
        QString request;
    };
    // Both requests parse and fail only at the sheet. With 0 columns the last column's letter is
    // "`", which is no valid address; a width of 0xFFFF is 65535 tenths, 6553 characters.
    const Case cases[] = {
        {"no column names no last column", listRequest(file, 0, {}, 0)},
        {"a width past Excel's 255 characters", listRequest(file, 0, {{"A", 0xFFFF, 0}})},
    };
    for (const Case &c : cases) {
        const ExcelExport result = run(jobFor(c.request));
        EXPECT_EQ(result.outcome, ExcelOutcome::Failed) << c.name;
        // A failed export still hands back its application, unlike one where Excel is missing, but
        // no workbook may have been shown.
        EXPECT_TRUE(result.excel->shownFiles().empty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("Buffer1.Temp"))) << c.name;
    }
}

// The letter is the character n places after "`", the one before "a", in lower case, which range
// addresses accept. It works for single letters only: 0 gives "`" itself, and 258 keeps its low
// byte, 2, and gives "b".
TEST(FolivoExcelNames, LastColumnLetter)
{
    EXPECT_EQ(lastColumnLetter(1), "a");
    EXPECT_EQ(lastColumnLetter(3), "c");
    EXPECT_EQ(lastColumnLetter(15), "o");
    EXPECT_EQ(lastColumnLetter(0), "`");
    EXPECT_EQ(lastColumnLetter(256 + 2), "b");   // the low byte only
}

// The desktop could not open the written workbook: the notice says where it lies in the request's
// language alone, as Dabrin's does.
TEST(ExcelExportNotice, AnUnopenedWorkbookIsToldInTheRequestsLanguage)
{
    const QString file = QStringLiteral("/root/run/Folivo/Book2.xlsx");
    const struct {
        platform::Language language;
        // The last text is a word from the other language's notice, which must not turn up in this
        // one.
        const char *caption, *text, *other;
    } cases[] = {
        {platform::Language::Chinese, "提示", "无法打开导出的工作簿，文件保存在：/root/run/Folivo/Book2.xlsx", "workbook"},
        {platform::Language::English, "Hint", "The exported workbook could not be opened; it is saved at: /root/run/Folivo/Book2.xlsx",
         "工作簿"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const UnopenedNotice notice = unopenedNotice(c.language, file);
        EXPECT_EQ(notice.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(notice.text, QString::fromUtf8(c.text));
        EXPECT_FALSE(notice.text.contains(QString::fromUtf8(c.other)));
    }
}

} // namespace
} // namespace folivo
