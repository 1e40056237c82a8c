// The record-buffer window over Orvex's images: its settings from the run folder, the sampling
// pass into the record files, the counts the record tables get, clearing, and the request it
// hands to Folivo.
#include "platform/clipboard.h"
#include "platform/machine_root.h"
#include "records/export_request/export_request_parse.h"
#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_format.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace orvex {
namespace {

// One 16-byte entry of Extend.bin: enabled, start address 10, by period, capacity 100, period 1.
QByteArray periodEntry(uint8_t enabled)
{
    // The bytes left at zero count too: trigger mode 0 samples by period, stop-when-full 0 drops
    // the oldest record, and the numbers are little-endian, so one low byte is enough to spell 10,
    // 100 and 1.
    QByteArray e(16, '\0');
    e[0] = char(enabled);
    e[1] = 10;           // start address
    e[7] = 100;          // capacity
    e[12] = 1;           // period
    return e;
}

// Each test gets a temporary root with its own program, data and run folders, but the globals, the
// word image and the screen model live as long as the process. SetUp sets the folders, language,
// access level and record list indexes anew; what a test changes beyond these stays until
// something resets it.
class AnnalBufferForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        const QString programs = root_.path() + "/programs";
        QDir().mkpath(programs);
        // A script that exits at once takes Folivo's place in the program folder, so a click on
        // Excel or print has something to start.
        QFile folivo(programs + "/Folivo");
        ASSERT_TRUE(folivo.open(QIODevice::WriteOnly));
        folivo.write("#!/bin/sh\nexit 0\n");
        folivo.close();
        // QFile does not create executable files, so the owner's execute right is added before
        // anything tries to start the script.
        folivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("ZEMLOR_PROGRAM_FOLDER", programs.toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        // The process reads the answers once, at its first box: the clearing cases' boxes in order.
        qputenv("ZEMLOR_MESSAGE_ANSWERS", "Ok,No,Yes");
        // The path is built from platform::programFolder(), so the variables naming the root and
        // the program folder are set first. It ends with a slash because file names are appended
        // to it directly; runFolder has none, and writeExtend adds it.
        globals().dataFolder = platform::programFolder() + "RunDat/";
        globals().runFolder = root_.path() + "/run";
        globals().chineseUI = false;
        // 255 stands for nobody logged in; the clearing cases switch to 0 for a logged-in
        // administrator.
        globals().currentAccessLevel = 255;
        QDir().mkpath(globals().dataFolder);
        QDir().mkpath(globals().runFolder);
        // -1 marks a list without a record table, so a list bound by an earlier test does not
        // receive this test's counts.
        runtimeGlobals().RecordListIndex.fill(-1);
        platform::clearClipboard();
    }
    void TearDown() override
    {
        runtimeGlobals().RecordListIndex.fill(-1);
        for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_MESSAGE_ANSWERS", "ZEMLOR_PROGRAM_FOLDER", "ZEMLOR_ROOT"})
            qunsetenv(name);
    }

    // The file is closed when the helper returns, so its bytes are in place before the form loads
    // them. A failed ASSERT in here ends just the helper, not the test that called it.
    void writeExtend(const QByteArray &bytes, const QString &name = "Extend.bin")
    {
        QFile file(globals().runFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The header record is not counted, so a cleared file gives 0. A file that cannot be opened or
    // fails its tag check gives UINT64_MAX, which keeps a missing file from passing for an empty
    // one.
    uint64_t recordsIn(const QString &name)
    {
        auto reader = records::RecordFileReader::open((globals().dataFolder + name).toStdString(),
                                                      records::RecordKind::Buffer, records::TagCheck::Required);
        return reader ? reader->count() : UINT64_MAX;
    }

    QString messages()
    {
        QFile log(root_.path() + "/messages.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir root_;
};

TEST_F(AnnalBufferForm, TimerRunsOnlyWhileTheProjectEnablesABuffer)
{
    // An entry takes 16 bytes, so buffer 2 starts at byte 16. In the last case the missing byte is
    // the top byte of the period, which is 0 anyway; the entry still stays off because it is not
    // whole.
    const struct {
        const char *name;
        QString file;
        QByteArray bytes;
        bool running;
    } cases[] = {
        {"no Extend.bin", "", {}, false},
        {"every buffer off", "Extend.bin", periodEntry(0).repeated(12), false},
        {"buffer 2 on", "Extend.bin", periodEntry(0) + periodEntry(1) + periodEntry(0).repeated(10), true},
        {"the archive spelled it in capitals", "EXTEND.BIN", periodEntry(1), true},
        {"an entry cut short stays off", "Extend.bin", periodEntry(1).left(15), false},
    };
    for (const auto &c : cases) {
        // The whole folder goes, not just Extend.bin, because one case writes the name in capitals
        // and both spellings could otherwise lie side by side.
        QDir(globals().runFolder).removeRecursively();
        QDir().mkpath(globals().runFolder);
        if (!c.file.isEmpty())
            writeExtend(c.bytes, c.file);
        TAnnalBufferFrm form;
        // The timer is already running when the settings are loaded, so the cases that expect it
        // stopped show that LoadExtendDat stops it, not merely that it was never started.
        form.Timer1.start();
        form.LoadExtendDat();
        EXPECT_EQ(form.Timer1.isActive(), c.running) << c.name;
        EXPECT_EQ(form.Shape1->palette().color(QPalette::Window), c.running ? QColor(0, 255, 0) : QColor(0xDC, 0xF0, 0xFF))
            << c.name;
    }
}

TEST_F(AnnalBufferForm, SamplesIntoTheFileAndGivesTheCountToTheBufferTables)
{
    // Both buffers take their words from address 10 at every tick, so they end up with equal
    // records.
    writeExtend(periodEntry(1) + periodEntry(1));
    wordImage().write(0, 10, 4321);
    // A record table showing buffer 2 in list 0, its count at $300.
    screen_model::ElementTable &e = screen_model::OrvexScreenModel().ElementTable;
    e.AreaFormat[screen_model::kFirstListSlot] = 1;
    e.Address[screen_model::kFirstListSlot] = 300;
    runtimeGlobals().RecordListIndex[0] = 0;
    TAnnalBufferFrm form;
    form.LoadExtendDat();
    // The tick handler is called directly, without an event loop or waiting. Period 1 gives one
    // record per tick, so three ticks leave three records in each file.
    for (int tick = 0; tick < 3; ++tick)
        form.Timer1Timer();
    EXPECT_EQ(recordsIn("Buffer1.db"), 3u);
    EXPECT_EQ(recordsIn("Buffer2.db"), 3u);
    // The count goes to area 1 at the table's address, while the samples were taken from area 0.
    EXPECT_EQ(wordImage().read(1, 300), 3);
    form.Buffer_GetDispInfo(2, 0);
    // The sampled words start at element 2 of the display data, so the 4321 written at address 10
    // stands there.
    EXPECT_EQ(form.Buffer_DispData[2], 4321);
}

TEST_F(AnnalBufferForm, ClearAsksForALoginAndThenForConfirmation)
{
    writeExtend(periodEntry(1));
    TAnnalBufferFrm form;
    form.LoadExtendDat();
    form.show();
    form.Timer1Timer();
    form.Timer1Timer();
    // The message boxes use up the answers Ok, No and Yes in this order, one box per click, so the
    // rows cannot be reordered or extended without changing the answers set in SetUp. The two
    // records made above must survive the first two rows for the third to have something to
    // delete.
    const struct {
        const char *name;
        uint8_t level;
        uint64_t records;
        const char *logged;
    } cases[] = {
        {"nobody logged in", 255, 2, "The administrator has not logged in, can not operate!"},
        {"logged in, answered No", 0, 2, "Delete the contents can not be restored, delete?"},
        {"logged in, answered Yes", 0, 0, "Delete the contents can not be restored, delete?"},
    };
    for (const auto &c : cases) {
        // Both logged-in rows expect the same question, so the log is emptied before each click;
        // otherwise the last row could pass on the text of the row before.
        QFile::remove(root_.path() + "/messages.log");
        globals().currentAccessLevel = c.level;
        form.ClearButton->click();
        EXPECT_EQ(recordsIn("Buffer1.db"), c.records) << c.name;
        EXPECT_TRUE(messages().contains(c.logged)) << c.name << ": " << messages().toStdString();
    }
}

TEST_F(AnnalBufferForm, ExcelAndPrintHandTheChosenBufferToFolivo)
{
    // Three enabled entries make buffers 1 to 3 available, and combo box index 2 below picks the
    // third, hence Buffer3.db and the 3 in both titles.
    writeExtend(periodEntry(1).repeated(3));
    const struct {
        const char *name;
        bool chinese;
        bool excel;
        QString mode;
        QString title;
    } cases[] = {
        {"Excel, English", false, true, "E1", "AnnalBuffer[3]"},
        {"print, Chinese", true, false, "P0", "记录缓冲区[记录3]"},
    };
    for (const auto &c : cases) {
        globals().chineseUI = c.chinese;
        // Without this the second case could read the request that the first one left on the
        // clipboard.
        platform::clearClipboard();
        TAnnalBufferFrm form;
        form.LoadExtendDat();
        form.show();
        form.ComboBox1->setCurrentIndex(2);
        (c.excel ? form.ExcelButton : form.PrintButton)->click();
        // The callback accepts whatever it is asked about, so parsing does not depend on
        // Buffer3.db being there; no tick has run in this test to put a sample into it.
        const auto parsed = records::parseExportRequest(platform::clipboardText(), [](const QString &) { return true; });
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->jobMode, c.mode) << c.name;
        EXPECT_EQ(parsed->title, c.title) << c.name;
        EXPECT_EQ(parsed->columnCount, 11) << c.name;
        EXPECT_EQ(parsed->recordFilePath, globals().dataFolder + "Buffer3.db") << c.name;
        EXPECT_EQ(parsed->columns.size(), 11u) << c.name;
        form.close();
    }
}

} // namespace
} // namespace orvex

namespace orvex {
namespace {

TEST_F(AnnalBufferForm, AlarmEventsTakeTheProjectTextAndCountOnTheShownTable)
{
    LoadedProject &project = loadedProject();
    // A count of 2 goes with three texts, numbered 0 to 2. Alarm numbers wrap over these three, so
    // 1, 2 and 3 become 1, 2 and 0.
    project.AlarmTextCount = 2;
    project.AlarmString = {"门已打开", "Overheat", "spare"};
    // An alarm history table in list 3, its count at $40.
    screen_model::OrvexScreenModel().ElementTable.Address[screen_model::kFirstListSlot + 3] = 40;
    // The index selects the list whose address was set just above; the two must name the same list
    // for the count to arrive at 40.
    runtimeGlobals().AlarmListIndex = 3;
    TAnnalBufferFrm form;
    form.Alarm_Append(1);
    form.Alarm_Append(2);
    form.Alarm_Append(3);   // 3 mod 3: alarm 0
    EXPECT_EQ(wordImage().read(1, 40), 3);
    const struct {
        uint16_t index;
        QString number;
        QString text;
    } rows[] = {{0, "1", "Overheat"}, {1, "2", "spare"}, {2, "0", "门已打开"}};
    // Index 0 is the oldest alarm. The number shown is the wrapped one, so the third alarm reads
    // as 0 with the first text of the project.
    for (const auto &r : rows) {
        form.Alarm_GetDispInfo(r.index);
        EXPECT_EQ(form.Alarm_DispNo, r.number) << r.index;
        EXPECT_EQ(form.Alarm_DispText, r.text) << r.index;
    }
    // The clear request goes through the same call as an alarm, with a reserved code in place of
    // the number, and the table's count follows it down to 0.
    form.Alarm_Append(records::kClearAlarmHistory);
    EXPECT_EQ(wordImage().read(1, 40), 0);
    // TearDown does not reset the alarm list index or the loaded project, so the test puts both
    // back itself.
    runtimeGlobals().AlarmListIndex = -1;
    project = LoadedProject{};
}

// The alarm that fills the shown history starts the drop of its oldest thousand beside the alarms:
// its count stood on the table until the next alarm. The form puts the drop in place once it is
// copied and gives the table the count the history then holds.
TEST_F(AnnalBufferForm, TheTableGetsTheCountAgainOnceTheHistorysDropIsDone)
{
    screen_model::OrvexScreenModel().ElementTable.Address[screen_model::kFirstListSlot + 3] = 40;
    runtimeGlobals().AlarmListIndex = 3;
    const QString history = globals().dataFolder + "Alarm.db";
    {
        // The history is built in memory and written in one go: the header, then one record fewer
        // than the limit, numbered from 0. The single alarm appended below therefore fills it
        // exactly.
        std::vector<uint8_t> bytes = records::headerRecord(records::RecordKind::Alarm);
        for (uint32_t i = 0; i + 1 < records::kAlarmHistoryLimit; ++i) {
            const auto record = records::encodeAlarmRecord(records::AlarmRecord{i, {2024, 1, 31, 8, 5, 9}, 1, {}});
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        QFile file(history);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }
    TAnnalBufferFrm form;
    form.Alarm_Append(1);
    // Right after the append the table still shows the full count, because the drop runs beside
    // the call and has not been put in place.
    EXPECT_EQ(wordImage().read(1, 40), records::kAlarmHistoryLimit);
    // A twentieth of the limit is dropped. For a limit of 20000 that is 1000 records, which leaves
    // 19000.
    const uint32_t kept = records::kAlarmHistoryLimit - records::kAlarmHistoryLimit / 20;
    QDeadlineTimer deadline(20000);
    // The form finishes the drop from its event handling, so events have to be processed while
    // waiting. The loop ends as soon as the register holds the expected count; after 20 seconds it
    // gives up and the check below reports the value found.
    while (!deadline.hasExpired() && wordImage().read(1, 40) != kept)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(wordImage().read(1, 40), kept) << "the count once the drop is in place";
    // The register alone would not prove the drop, so the file is opened again with its tag
    // checked and its records are counted.
    auto reader = records::RecordFileReader::open(history.toStdString(), records::RecordKind::Alarm, records::TagCheck::Required);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), kept);
    // Once the drop is in place there is nothing left to wait for, so the watch must have stopped.
    EXPECT_FALSE(form.AlarmDropWatch.isActive());
    runtimeGlobals().AlarmListIndex = -1;
}

// The lost records' event reads in the interface language whole, the record file's reason with it:
// Chinese, English, Chinese in one process, each over a data folder of its own that cannot be made.
TEST_F(AnnalBufferForm, LostRecordsAreReportedInTheInterfaceLanguage)
{
    const QString events = root_.path() + "/events.log";
    qputenv("ZEMLOR_EVENT_LOG", events.toUtf8());
    // A plain file takes the name of a parent folder. No folder can be made beneath a file, so
    // creating the data folder fails whatever rights the user running the test has.
    QFile blocker(root_.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const bool wasChinese = globals().chineseUI;
    // Each row also carries a word from the other language's message, so a line that mixes a
    // translated opening with an untranslated reason fails.
    const struct {
        bool chinese;
        const char *said, *other;
    } steps[] = {
        {true, "记录文件写入失败, 记录丢失: 无法创建 ", "cannot"},
        {false, "Records are lost, the file cannot be written: cannot create ", "无法"},
        {true, "记录文件写入失败, 记录丢失: 无法创建 ", "cannot"},
    };
    // The return to Chinese in the third step would catch a text that was fixed in the language of
    // its first use.
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].said);
        QFile::remove(events);
        globals().chineseUI = steps[k].chinese;
        // A loss is reported once, so each step uses a new folder and a new form to get a report
        // of its own.
        globals().dataFolder = root_.path() + QStringLiteral("/blocked/RunDat%1/").arg(k);
        TAnnalBufferFrm form;
        form.Alarm_Append(1);
        QFile log(events);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        // The check stops the test here on an empty log, since the lines below read the first
        // element.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(steps[k].said))) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(QString::fromUtf8(steps[k].other))) << lines[0].toStdString();
    }
    globals().chineseUI = wasChinese;
    // TearDown does not unset this variable, so the test does it.
    qunsetenv("ZEMLOR_EVENT_LOG");
}

// Records that cannot be written are told once as a recent event, and so is their recovery; a
// data folder nobody made (a fresh simulation) is made by the first record.
TEST_F(AnnalBufferForm, LostRecordsAreReportedOnceAndTheirRecovery)
{
    const QString events = root_.path() + "/events.log";
    qputenv("ZEMLOR_EVENT_LOG", events.toUtf8());
    QFile blocker(root_.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    globals().dataFolder = root_.path() + "/blocked/RunDat/";
    TAnnalBufferFrm form;
    // Two failed appends in a row must yield a single event.
    form.Alarm_Append(1);
    form.Alarm_Append(2);
    // With the blocking file gone the path can be made, so the next append creates both missing
    // folder levels and the record file.
    QFile::remove(blocker.fileName());
    form.Alarm_Append(3);
    form.Alarm_Append(4);
    QFile log(events);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // Four appends leave two lines: the loss from the first and the recovery from the third. The
    // second and fourth change nothing and stay silent.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("Records are lost, the file cannot be written: cannot create")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("Records are written again: " + globals().dataFolder + "Alarm.db"))
        << lines[1].toStdString();
    auto reader = records::RecordFileReader::open((globals().dataFolder + "Alarm.db").toStdString(),
                                                  records::RecordKind::Alarm, records::TagCheck::Required);
    ASSERT_TRUE(reader);
    // Just alarms 3 and 4 are in the file; the two lost ones are not kept back and written later.
    EXPECT_EQ(reader->count(), 2u);
    qunsetenv("ZEMLOR_EVENT_LOG");
}

} // namespace
} // namespace orvex
