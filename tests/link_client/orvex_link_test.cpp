// Orvex itself on the link: the main window connects at start, receives the project into its run
// folder, refuses a name outside it, and closes cleanly with the link still open; in panel mode it
// asks for the registers of the screen it shows.
#include "tests/orvex_startup/orvex_process.h"

#include "shell/link_frames/frame_builder.h"
#include "tests/support/project_builder/demo_project.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using namespace link_testing;

class OrvexOnTheLink : public OrvexProcessTest {
protected:
    QString eventLog() const
    {
        QFile f(root_ + "/events.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool waitForEvent(const QString &text) const
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (eventLog().contains(text))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

TEST_F(OrvexOnTheLink, ClientModeDownloadsIntoTheRunFolderAndClosesWithTheLinkOpen)
{
    qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
    writeRegistry("Flag=2\n");
    QProcess *orvex = start();
    qunsetenv("ZEMLOR_EVENT_LOG");
    ASSERT_TRUE(linkServer_.accept(10s)) << "Orvex connects at start to the port of its settings";
    const auto first = linkServer_.nextFrame();
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::holds_alternative<link_frames::MsgStartTransfer>(*first));

    const Bytes archive = patternedBytes(5000);
    const auto requests = linkServer_.serveFile("Project.7z", archive);
    ASSERT_TRUE(requests);
    EXPECT_EQ(*requests, (std::vector<uint16_t>{2048, 2048, 904}));
    ASSERT_TRUE(linkServer_.announce("4|../outside.bin"));
    ASSERT_TRUE(waitForEvent("refused (announced file name is not a bare name), transfer ended!")) << eventLog().toStdString();
    EXPECT_TRUE(linkServer_.clientClosed());

    const QString run = root_ + "/drive_c/Windows/System32/Zemlor/Run1";
    QFile file(run + "/Project.7z");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char *>(archive.data()), 5000));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/drive_c/Windows/System32/Zemlor/outside.bin"));

    // A start that stays connected, then a close while the receiver waits in its read.
    ASSERT_TRUE(closeAndWait(orvex));
    EXPECT_EQ(orvex->exitCode(), 0);
    QProcess *again = start();
    ASSERT_TRUE(linkServer_.accept(10s));
    ASSERT_TRUE(linkServer_.nextFrame());
    ASSERT_TRUE(closeAndWait(again)) << "a receiver blocked in its read does not hold the exit";
    EXPECT_TRUE(linkServer_.clientClosed());
}

// Another program listens on the port, the one a silent test server holds: the Merlo_Server Orvex
// starts cannot listen and ends with no box of its own; Orvex names what answers and why.
TEST_F(OrvexOnTheLink, PanelModeNamesAnotherProgramOnItsPortAndTheServerItStartedEnds)
{
    writeRegistry("Flag=1\n");
    start(QString(), QStringLiteral(ZEMLOR_BIN_DIR));
    ASSERT_TRUE(linkServer_.accept(10s)) << "what listens on the port takes the link";
    // The log writes the box's line break as \n.
    const QString stranger = QStringLiteral("What answers on port %1 is not Merlo_Server!\\nMerlo_Server cannot listen: TCP%1: ")
                                 .arg(linkServer_.port());
    ASSERT_TRUE(waitForMessage(stranger, 30000)) << messageLog().toStdString();
    EXPECT_FALSE(messageLog().contains("OpenPortError")) << "the server's own box would wait for an OK behind Orvex";
    EXPECT_TRUE(linkServer_.clientClosed(10s)) << "Orvex leaves the other program";
    QDeadlineTimer deadline(15000);
    while (platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server") && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server")) << "the server that could not listen ended";
}

TEST_F(OrvexOnTheLink, PanelModeAsksForTheStartScreensRegistersAfterTheDownload)
{
    writeRegistry("Flag=1\n");
    const QString archivePath = root_ + "/demo.vn6";
    ASSERT_EQ(project_builder::WriteArchive(archivePath.toStdString(), project_builder::Members(project_builder::DemoProject())),
              "");
    QFile archiveFile(archivePath);
    ASSERT_TRUE(archiveFile.open(QIODevice::ReadOnly));
    const QByteArray archive = archiveFile.readAll();

    start();
    ASSERT_TRUE(linkServer_.accept(10s));
    const auto first = linkServer_.nextFrame();
    ASSERT_TRUE(first && std::holds_alternative<link_frames::MsgStartTransfer>(*first));
    ASSERT_TRUE(linkServer_.serveFile("Taverlin.vn6", std::span(reinterpret_cast<const uint8_t *>(archive.data()),
                                                                 static_cast<size_t>(archive.size()))));
    ASSERT_TRUE(linkServer_.send(link_frames::encode(link_frames::MsgTransferDone{})));

    // The project header comes first, then the shown screen's read scheme.
    std::optional<link_frames::MsgReadScheme> scheme;
    bool header = false;
    for (int i = 0; i < 20 && !scheme; ++i) {
        const auto frame = linkServer_.nextFrame(15s);
        ASSERT_TRUE(frame) << "no read scheme came";
        header = header || std::holds_alternative<link_frames::MsgProjectHeader>(*frame);
        if (const auto *s = std::get_if<link_frames::MsgReadScheme>(&*frame))
            scheme = *s;
    }
    ASSERT_TRUE(scheme);
    EXPECT_TRUE(header);
    // The start screen shows words 10 to 12 of link 1's area 0.
    for (const int word : {10, 11, 12}) {
        const bool asked = std::ranges::any_of(scheme->link1, [&](const link_frames::SchemeEntry &e) {
            return e.kind == 0 && e.area == 0 && e.first <= word && word < e.first + e.count;
        });
        EXPECT_TRUE(asked) << "word " << word;
    }
}

} // namespace
