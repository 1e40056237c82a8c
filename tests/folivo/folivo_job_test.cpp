// Folivo's job without a window: what the request makes of the dialog, the stored settings, and
// the records a list job reads from its job copy.
#include "folivo_fixture.h"

#include "list_export/job/dialog_settings.h"
#include "list_export/job/dialog_setup.h"
#include "list_export/job/job_options.h"
#include "list_export/job/record_list.h"
#include "records/export_request/export_request_parse.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

namespace folivo {
namespace {

// Checks how a request's text becomes the dialog's contents, how the dialog's state goes to the
// settings key and back, and how a record file becomes rows. The settings and record tests derive
// from FolivoRootTest and so work in a root of their own; the dialog, column and options tests
// write no files. Tables of named cases drive many of the tests, and the name is printed with a
// failure. This predicate accepts whatever path a request names, so requests can point at files
// that do not exist.
const auto anyPath = [](const QString &) { return true; };

// A text that does not parse is recorded as a failure and gives an empty request, so the caller
// runs on without dereferencing an empty optional.
records::ParsedExportRequest parse(const QString &text)
{
    auto request = records::parseExportRequest(text, anyPath);
    EXPECT_TRUE(request);
    return request ? *request : records::ParsedExportRequest{};
}

TEST(FolivoDialogSetup, CaptionTitleAndSizesByJobMode)
{
    struct Case {
        const char *name;
        QString firstLine;
        int tag;
        QString caption;
        QString title;
        bool printSizes;
        // Says only which OK text is expected. It is no guide to the caption: "OPExport#B" prints
        // under the English caption and title but keeps the Chinese button.
        bool english;
    };
    const Case cases[] = {
        {"P0 prints in Chinese", "OPExport#P0", kRecordListTag, "打印", "温度表打印", true, false},
        {"P1 prints in English", "OPExport#P1", kRecordListTag, " Print", "温度表 Print", true, true},
        {"E0 keeps its caption and title", "OPExport#E0", kRecordListTag, "输出", "温度表", false, false},
        {"E1 is captioned Export", "OPExport#E1", kRecordListTag, "Export", "温度表", false, true},
        {"B0 is a screen print", "OPExport#B0", kOtherJobTag, "打印", "温度表打印", true, false},
        {"a job letter alone prints in English", "OPExport#B", kOtherJobTag, " Print", "温度表 Print", true, false},
        {"an empty job mode keeps the title only", "OPExport#", kOtherJobTag, "输出", "温度表", false, false},
    };
    for (const Case &c : cases) {
        // The request ends after its title and a column count of 3, with no path, kind or columns;
        // it still has to parse.
        const DialogSetup setup = dialogSetup(parse(c.firstLine + "\r\n温度表\r\n3\r\n"));
        EXPECT_EQ(setup.tag, c.tag) << c.name;
        EXPECT_EQ(setup.caption, c.caption) << c.name;
        EXPECT_EQ(setup.title, c.title) << c.name;
        // Jobs that print propose sizes, 20 for the title and 12 for the data; for the others the
        // title size stays unset.
        EXPECT_EQ(setup.titleSize.has_value(), c.printSizes) << c.name;
        if (c.printSizes) {
            EXPECT_EQ(*setup.titleSize, 20) << c.name;
            EXPECT_EQ(*setup.dataSize, 12) << c.name;
        }
        EXPECT_EQ(setup.texts.ok, c.english ? "OK" : "确定(&Y)") << c.name;
    }
}

TEST(FolivoDialogSetup, EnglishListsAreRefilledWithoutAChoice)
{
    const DialogTexts english = dialogSetup(parse("OPExport#P1\r\nT\r\n")).texts;
    EXPECT_EQ(english.label2, "CaptionContent:");
    EXPECT_EQ(english.color01.items, QStringList({"Single", "Color", "Sin.Rev.", "Col.Rev."}));
    EXPECT_EQ(english.comboBox1.items, QStringList({"Black", "4 Ash", "16 Ash"}));
    // -1 means that nothing is selected. The Chinese lists checked below start at items 0 and 2
    // instead, so a change to the English texts must not carry those choices over.
    EXPECT_EQ(english.color01.choice, -1);
    EXPECT_EQ(english.color02.choice, -1);
    EXPECT_EQ(english.comboBox1.choice, -1);
    EXPECT_EQ(english.panel3Left, 130);
    EXPECT_EQ(english.extraWidth, 55);
    const DialogTexts chinese = dialogSetup(parse("OPExport#P0\r\nT\r\n")).texts;
    EXPECT_EQ(chinese.color01.choice, 0);
    EXPECT_EQ(chinese.comboBox1.choice, 2);
    EXPECT_EQ(chinese.comboBox1.items, QStringList({"黑白", "4灰", "16灰"}));
}

class FolivoSettings : public FolivoRootTest {
protected:
    // Opens the key that applyStoredSettings and storeSettings work on, making it when missing, so
    // that a test can look at the raw integers or plant its own.
    platform::RegistryKey key()
    {
        auto made = platform::RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey,
                                                platform::RegistryKey::Create::IfMissing);
        EXPECT_TRUE(made);
        return *made;
    }
};

TEST_F(FolivoSettings, StoredValuesComeBackOnTheNextRun)
{
    DialogState first;
    ASSERT_EQ(applyStoredSettings(first), SettingsLoad::Applied);   // makes the key
    // In field order: title size, data size, color01, color02, comboBox1, title colour, data
    // colour. The values all differ from one another, so two fields swapped on the way would show.
    const DialogState stored{33, 14, 3, 1, 0, 0x0000FF, 0x123456};
    ASSERT_TRUE(storeSettings(stored));
    // The two colour choices share one integer, color01 + 256 * color02: here 3 + 256 * 1 = 259.
    EXPECT_EQ(key().readInteger("DataColorModel"), 3 + 256);
    DialogState next;
    ASSERT_EQ(applyStoredSettings(next), SettingsLoad::Applied);
    EXPECT_EQ(next.titleSize, 33);
    EXPECT_EQ(next.dataSize, 14);
    EXPECT_EQ(next.color01, 3);
    EXPECT_EQ(next.color02, 1);
    EXPECT_EQ(next.comboBox1, 0);
    EXPECT_EQ(next.titleColor, 0x0000FF);
    EXPECT_EQ(next.dataColor, 0x123456);
}

TEST_F(FolivoSettings, FirstEnglishRunStoresNoChoiceAndReadsItBack)
{
    DialogState english{20, 12, -1, -1, -1, 0, 0};
    // The new key holds no values yet, so this leaves the -1 choices as they are and they are what
    // gets stored.
    applyStoredSettings(english);
    ASSERT_TRUE(storeSettings(english));
    // Two missing choices pack to -1 + 256 * -1 = -257. Reading has to split that into -1 and -1
    // again; taking the low byte as unsigned would give 255 for color01.
    EXPECT_EQ(key().readInteger("DataColorModel"), -257);
    EXPECT_EQ(key().readInteger("SingleModel"), -1);
    DialogState next;
    applyStoredSettings(next);
    EXPECT_EQ(next.color01, -1);
    EXPECT_EQ(next.color02, -1);
    EXPECT_EQ(next.comboBox1, -1);
}

TEST_F(FolivoSettings, ValuesOutOfRangeAndTheFirstMissingValue)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, int>> values;
        DialogState expected;
    };
    const DialogState d;   // the controls before the settings
    // Sizes are brought into 8 to 99, so 200 becomes 99 and 2 becomes 8. In the second case 1 +
    // 256 * 2 = 513 splits into color01 1 and color02 2; 2 lies past the items of color02, and 7
    // past those of comboBox1, so both become -1. In the third DataFontsize is missing, so the
    // DataColorModel and DataColor stored after it are not looked at and the state keeps what it
    // had.
    const Case cases[] = {
        {"a size beyond 99 shows 99", {{"CaptionFontsize", 200}, {"DataFontsize", 2}},
         {99, 8, d.color01, d.color02, d.comboBox1, 0, 0}},
        {"a choice past the items is none", {{"CaptionFontsize", 20}, {"DataFontsize", 12}, {"DataColorModel", 1 + 256 * 2}, {"SingleModel", 7}},
         {20, 12, 1, -1, -1, 0, 0}},
        {"the first missing value ends the reading", {{"CaptionFontsize", 30}, {"DataColorModel", 2}, {"DataColor", 255}},
         {30, d.dataSize, d.color01, d.color02, d.comboBox1, 0, 0}},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty key. Values left by the case before would fill the very
        // gaps that the next one needs.
        QFile::remove(key().filePath());
        auto k = key();
        for (const auto &[name, value] : c.values)
            k.writeInteger(name, value);
        DialogState state;
        ASSERT_EQ(applyStoredSettings(state), SettingsLoad::Applied) << c.name;
        EXPECT_EQ(state.titleSize, c.expected.titleSize) << c.name;
        EXPECT_EQ(state.dataSize, c.expected.dataSize) << c.name;
        EXPECT_EQ(state.color01, c.expected.color01) << c.name;
        EXPECT_EQ(state.color02, c.expected.color02) << c.name;
        EXPECT_EQ(state.comboBox1, c.expected.comboBox1) << c.name;
        EXPECT_EQ(state.dataColor, c.expected.dataColor) << c.name;
    }
}

TEST_F(FolivoSettings, AKeyThatCannotBeMadeIsNeitherReadNorWritten)
{
    // A file where the registry's Software folder belongs.
    const QString hive = root_.path() + "/registry/HKEY_LOCAL_MACHINE";
    // Only the folder above is made; the next level down is then taken by a plain file, so no
    // folder for the key can be made there.
    ASSERT_TRUE(QDir().mkpath(hive));
    QFile blocker(hive + "/Software");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DialogState state;
    // This differs from an empty key, which counts as Applied even though it gives no values.
    EXPECT_EQ(applyStoredSettings(state), SettingsLoad::CreateFailed);
    EXPECT_FALSE(storeSettings(state));
}

class FolivoRecordList : public FolivoRootTest {};

TEST_F(FolivoRecordList, BufferRecordsBecomeRowsAndTheJobCopyGoes)
{
    const QString file = writeFile("Buffer3.db", bufferFileBytes({100, 65530}));
    std::vector<uint64_t> progress;
    // No count in this test is 99, so the value shows whether the start callback ran at all.
    uint64_t started = 99;
    // Kind 0 reads the file as buffer records. The first callback gets the number of records, the
    // second a running count that starts at 1.
    const ListRead read = readRecordList(file, 0, {[&](uint64_t n) { started = n; }, [&](uint64_t k) { progress.push_back(k); }});
    ASSERT_EQ(read.outcome, ListReadOutcome::Read);
    EXPECT_EQ(started, 2u);
    EXPECT_EQ(progress, (std::vector<uint64_t>{1, 2}));
    ASSERT_EQ(read.records.size(), 2u);
    const ListRow first = read.records.row(0);
    EXPECT_EQ(first[0], "2024-03-07/09:05:00");
    EXPECT_EQ(first[1], "100");
    EXPECT_EQ(first[10], "109");
    // A row can be indexed past its filled cells: the time and ten values fill 0 to 10, and 11 and
    // 12 are there but empty. filledCells() therefore gives 11 and not the length of the row.
    EXPECT_TRUE(first[11].isEmpty());
    EXPECT_TRUE(first[12].isEmpty());
    // Cell 0 is the time, so cell 6 holds value 5, which is 65530 + 5 = 65535. Read as a signed
    // number it would print as -1.
    EXPECT_EQ(read.records.row(1)[6], "65535");   // unsigned
    EXPECT_EQ(read.records.filledCells(), 11);
    EXPECT_FALSE(QFileInfo::exists(path("Buffer3.Temp")));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(FolivoRecordList, AlarmRecordsGiveNumberAndTextWhateverTheKind)
{
    const std::u16string full(50, u'警');   // fills the field: no 0 unit ends it
    const QString file = writeFile("Alarm.db", alarmFileBytes({{7, u"过压"}, {255, full}}));
    const ListRead read = readRecordList(file, 2);
    ASSERT_EQ(read.outcome, ListReadOutcome::Read);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records.row(0)[0], "2025-12-31/23:59:58");
    EXPECT_EQ(read.records.row(0)[1], "7");
    EXPECT_EQ(read.records.row(0)[2], "过压");
    EXPECT_EQ(read.records.row(1)[2], QString(50, u'警'));
    // An alarm row fills three cells, the time, the number and the text, so cell 3 is the first
    // empty one.
    EXPECT_TRUE(read.records.row(1)[3].isEmpty());
    EXPECT_EQ(readRecordList(file, 5).records.size(), 2u);   // any kind but 0 is an alarm file
}

TEST_F(FolivoRecordList, FilesThatGiveNoRecords)
{
    auto wrongTag = bufferFileBytes({1});
    // One changed byte near the start is enough for the whole file to be refused, although the
    // record after the header is intact.
    wrongTag[14] = 'x';
    auto partial = bufferFileBytes({1, 2});
    // Five bytes less leave the second record incomplete. It is dropped without an error: the
    // outcome stays Read and only the first record counts.
    partial.resize(partial.size() - 5);
    const auto header = records::headerRecord(records::RecordKind::Buffer);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint8_t kind;
        ListReadOutcome outcome;
        size_t count;
    };
    const Case cases[] = {
        {"the header alone", header, 0, ListReadOutcome::Read, 0},
        {"a wrong tag", wrongTag, 0, ListReadOutcome::NotRecordFile, 0},
        {"shorter than a tag", {1, 2, 3}, 0, ListReadOutcome::NotRecordFile, 0},
        {"a buffer header read as an alarm file", header, 2, ListReadOutcome::NotRecordFile, 0},
        {"a partial record at the end", partial, 0, ListReadOutcome::Read, 1},
    };
    for (const Case &c : cases) {
        const QString file = writeFile("Buffer1.db", c.bytes);
        uint64_t started = 99;
        // The progress callback is left empty, so reading must manage without one.
        const ListRead read = readRecordList(file, c.kind, {[&](uint64_t n) { started = n; }, {}});
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        EXPECT_EQ(read.records.size(), c.count) << c.name;
        // The start callback has to run for a file that is read, even with 0 records, and must not
        // run for one that is refused; then the 99 stays.
        EXPECT_EQ(started, c.outcome == ListReadOutcome::Read ? c.count : 99u) << c.name;
        // The job copy has to go on every path out, also when the file is refused.
        EXPECT_FALSE(QFileInfo::exists(path("Buffer1.Temp"))) << c.name;
    }
    EXPECT_EQ(readRecordList(path("Missing.db"), 0).outcome, ListReadOutcome::NoRecordFile);
    // A path that names nothing ends like a missing file, with an outcome and not a failure.
    EXPECT_EQ(readRecordList(QString(), 0).outcome, ListReadOutcome::NoRecordFile);
}

TEST_F(FolivoRecordList, AStaleTempCopyIsNeitherReadNorOverwritten)
{
    // A crashed job left Buffer1.Temp holding three records; the file now holds one.
    const QString stale = writeFile("Buffer1.Temp", bufferFileBytes({7, 8, 9}));
    const QString file = writeFile("Buffer1.db", bufferFileBytes({100}));
    // The stale file holds the name a job copy would normally take, so this job has to copy under
    // another name. Reusing the planted file would give three rows starting at 7.
    const ListRead first = readRecordList(file, 0);
    ASSERT_EQ(first.outcome, ListReadOutcome::Read);
    ASSERT_EQ(first.records.size(), 1u) << "the current record file, not the stale copy";
    EXPECT_EQ(first.records.row(0)[1], "100");
    // A second job after the file grew reads the new records again: every copy is fresh.
    writeFile("Buffer1.db", bufferFileBytes({100, 200}));
    EXPECT_EQ(readRecordList(file, 0).records.size(), 2u);
    QFile planted(stale);
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    // Comparing sizes is enough here: the planted file has three records, while the record file
    // has had one and then two.
    EXPECT_EQ(planted.readAll().size(), static_cast<qsizetype>(bufferFileBytes({7, 8, 9}).size())) << "left as it was";
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList({"*.Temp"}, QDir::Files), QStringList{"Buffer1.Temp"})
        << "the job's own copies are gone";
}

TEST(FolivoRecordListNames, JobCopyAndCaptionSuffix)
{
    EXPECT_EQ(jobCopyPath("/r/data/Buffer3.db"), "/r/data/Buffer3.Temp");
    // Only the file name's own suffix is replaced; the dot in the folder a.b must stay.
    EXPECT_EQ(jobCopyPath("/r/a.b/Buffer3_20240307.db"), "/r/a.b/Buffer3_20240307.Temp");
    EXPECT_EQ(recordCountSuffix(0), " - [0]");
    EXPECT_EQ(recordCountSuffix(1234), " - [1234]");
}

} // namespace
} // namespace folivo

namespace folivo {
namespace {

TEST(FolivoRequestColumns, TheLargestColumnCountFindsNoCaptionLines)
{
    // Kind 2 puts the captions after the pairs of every column the count names: for the largest
    // count that line lies far past the request, and reckoning it must not overflow.
    for (const char *count : {"2147483647", "-2147483648", "1073741824"}) {
        // The counts are the two ends of the 32-bit int range and 2^30. With two lines for each
        // column, 2^30 already doubles to 2^31, one more than the largest int.
        SCOPED_TRACE(count);
        // One pair, the colour 0000FF and the width 0064, and one caption follow the kind, so the
        // caption is there but not where such a count places it.
        const QString text = QStringLiteral("OPExport#E0\r\nT\r\n%1\r\n/r/Buffer1.db\r\n2\r\n0000FF\r\n0064\r\nCaption\r\n")
                                 .arg(QLatin1String(count));
        const auto parsed = records::parseExportRequest(text, [](const QString &) { return true; });
        ASSERT_TRUE(parsed.has_value());
        for (const auto &column : parsed->columns)
            EXPECT_TRUE(column.caption.isEmpty());
    }
}

} // namespace
} // namespace folivo

namespace folivo {
namespace {

TEST(FolivoJobOptions, ColumnColoursForAnythingButTheFirstItem)
{
    struct Case {
        const char *name;
        int color02;
        bool perColumn;
    } cases[] = {
        {"single colour, the first item", 0, false},
        {"colour, the second item", 1, true},
        {"no choice, as an English request leaves the list", -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobOptions options;
        options.state.color02 = c.color02;
        // Only index 0 means a single colour. A test for an index above 0 would pass the first two
        // cases but turn column colours off for -1.
        EXPECT_EQ(options.perColumnColor(), c.perColumn);
    }
}

} // namespace
} // namespace folivo
