// Orvex's hand-over to Folivo: what reaches the clipboard, the screen image, and what is refused.
#include "shell/orvex/export_jobs.h"

#include "platform/clipboard.h"
#include "platform/machine_root.h"
#include "records/export_request/export_request.h"
#include "records/export_request/screen_image.h"
#include "shell/orvex/orvex_globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvex {
namespace {

// Checks what Orvex hands to Folivo: list requests and screen prints go through the clipboard, and
// the result tells whether Folivo was started, the request was refused or the start failed. SetUp
// builds a temporary root with a small script as Folivo, sets the data folder and clears the
// clipboard. List requests are judged by the path of their record file, which must lie in the data
// folder. Refusals also leave a line in the event log, which one test reads back.
class ExportJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        // A stand-in Folivo that only has to start.
        const QString programs = root_.path() + "/programs";
        QDir().mkpath(programs);
        QFile folivo(programs + "/Folivo");
        ASSERT_TRUE(folivo.open(QIODevice::WriteOnly));
        folivo.write("#!/bin/sh\nexit 0\n");
        folivo.close();
        // Without the execute right the script could not be started and the hand-over would not
        // report Started.
        folivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("ZEMLOR_PROGRAM_FOLDER", programs.toUtf8());
        globals().dataFolder = platform::programFolder() + "RunDat/";
        QDir().mkpath(globals().dataFolder);
        // An empty clipboard at the start lets the refusal test tell that nothing was put there.
        platform::clearClipboard();
    }
    void TearDown() override
    {
        qunsetenv("ZEMLOR_PROGRAM_FOLDER");
        qunsetenv("ZEMLOR_ROOT");
    }

    // Builds a well-formed request in which just the record file varies, so a refusal can be put
    // down to the path.
    QString listRequest(const QString &recordFile) const
    {
        const records::TableDescription table{1, records::TableData::RecordBuffer, recordFile, 1,
                                              {{"000000", "36", "V1"}}};
        return records::listRequestText(records::ExportJob::Excel, records::CaptionLanguage::Chinese, "T",
                                        records::tableDescriptionText(table));
    }

    QTemporaryDir root_;
};

TEST_F(ExportJobs, ListRequestOfTheDataFolderGoesToTheClipboard)
{
    // No Buffer1.db is written here: the path alone has to pass.
    const QString request = listRequest(globals().dataFolder + "Buffer1.db");
    EXPECT_EQ(handOverExportRequest(request), HandOver::Started);
    EXPECT_EQ(platform::clipboardText(), request);
}

TEST_F(ExportJobs, RecordFileOutsideTheDataFolderIsRefused)
{
    // The second path begins with the data folder and leaves it through the .. steps, so comparing
    // the start of the text alone would let it pass.
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"another folder of the machine root", platform::programFolder() + "Buffer1.db"},
        {"climbing out of the data folder", globals().dataFolder + "../../etc/Buffer1.db"},
        {"outside the machine root", "/etc/Buffer1.db"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(handOverExportRequest(listRequest(c.path)), HandOver::Refused) << c.name;
        EXPECT_TRUE(platform::clipboardText().isEmpty()) << c.name;
    }
}

// The recent event of a refusal is ours and follows the interface language, read at each refusal:
// Chinese, then English, then Chinese again in one process.
TEST_F(ExportJobs, ARefusalIsRecordedInTheInterfaceLanguage)
{
    const QString log = root_.path() + "/events.log";
    qputenv("ZEMLOR_EVENT_LOG", log.toUtf8());
    // The last two steps send text that is no request, so the event says there was none where the
    // first two name the path. otherLanguage is a word from the other language's text that must
    // not turn up in the line.
    const struct {
        bool chineseUI;
        QString request;
        const char *event;
        const char *otherLanguage;
    } steps[] = {
        {true, listRequest("/etc/Buffer1.db"), "导出请求被拒绝: /etc/Buffer1.db", "refused"},
        {false, listRequest("/etc/Buffer2.db"), "Export request refused: /etc/Buffer2.db", "拒绝"},
        {true, "not a request", "导出请求被拒绝: 没有请求", "request"},
        {false, "not a request", "Export request refused: no request", "请求"},
    };
    const bool before = globals().chineseUI;
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].event);
        globals().chineseUI = steps[k].chineseUI;
        EXPECT_EQ(handOverExportRequest(steps[k].request), HandOver::Refused);
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // One refusal adds one line, so step k leaves k + 1 lines and the newest is last.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(k + 1));
        EXPECT_TRUE(lines.back().endsWith(QString::fromUtf8(steps[k].event))) << lines.back().toStdString();
        EXPECT_FALSE(lines.back().contains(QString::fromUtf8(steps[k].otherLanguage))) << lines.back().toStdString();
    }
    globals().chineseUI = before;
    qunsetenv("ZEMLOR_EVENT_LOG");
}

TEST_F(ExportJobs, ScreenPrintSavesTheImageAndNamesTheScreen)
{
    QImage screen(480, 272, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    // With 0 as the second argument the request says B0 and names Main; with 2 it says B1 and
    // names the other title. CRLF stands between the four parts and not after the last.
    EXPECT_EQ(printScreenImage(screen, 0, "Main", "Haupt", 480, 272), HandOver::Started);
    EXPECT_EQ(platform::clipboardText(), "OPExport#B0\r\nMain\r\n480\r\n272");
    EXPECT_EQ(records::takeScreenImage().size(), screen.size());
    EXPECT_EQ(printScreenImage(screen, 2, "Main", "Second", 480, 272), HandOver::Started);
    EXPECT_EQ(platform::clipboardText(), "OPExport#B1\r\nSecond\r\n480\r\n272");
}

TEST_F(ExportJobs, FolivoMissingIsReported)
{
    // Replaces the folder from SetUp with one that does not exist. The request itself is
    // acceptable, so the result is NotStarted and not Refused.
    qputenv("ZEMLOR_PROGRAM_FOLDER", (root_.path() + "/no-programs").toUtf8());
    EXPECT_EQ(handOverExportRequest(listRequest(globals().dataFolder + "Alarm.db")), HandOver::NotStarted);
}

} // namespace
} // namespace orvex
