// Orvex itself on the link: the main window connects at start, receives the project into its run
// folder, refuses a name outside it, and closes cleanly with the link still open.
#include "tests/orvex_startup/orvex_process.h"

#include "shell/link_frames/frame_builder.h"

#include <QFileInfo>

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

} // namespace
