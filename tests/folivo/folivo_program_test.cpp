// Folivo as Orvex starts it: it takes the request from the clipboard once and clears it, ends at
// once without a request, and stores its settings when it is closed without a job.
#include "platform/window_marks.h"
#include "shell/orvex/export_jobs.h"
#include "tests/support/program_process.h"

#include <QFileInfo>

namespace {

class FolivoProgram : public ProgramProcessTest {
protected:
    QString clipboardFile() const { return root_ + "/run/clipboard.txt"; }
    void putOnClipboard(const QByteArray &text) const
    {
        QDir().mkpath(root_ + "/run");
        QFile file(clipboardFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray clipboard() const
    {
        QFile file(clipboardFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(FolivoProgram, WhatIsNoRequestEndsTheProgramAtOnce)
{
    const QByteArray texts[] = {"", "hello", "OPExpor#P0\r\nT\r\n", "\xff\xfe",
                                // A request whose title is not valid UTF-8 is no request either.
                                "OPExport#E0\r\nT\xff\xfeitle\r\n1\r\n/nowhere/Buffer1.db\r\n0\r\n"};
    for (const QByteArray &text : texts) {
        putOnClipboard(text);
        QProcess *folivo = launch("Folivo", {}, programEnvironment());
        ASSERT_TRUE(folivo->waitForFinished(15000)) << text.toStdString();
        EXPECT_EQ(folivo->exitCode(), 0) << text.toStdString();
        EXPECT_EQ(clipboard(), "") << text.toStdString();
    }
    EXPECT_EQ(messageLog(), "");
}

TEST_F(FolivoProgram, ARequestIsTakenAndClosingStoresTheSettings)
{
    putOnClipboard("OPExport#E0\r\nList\r\n1\r\n/nowhere/Buffer1.db\r\n0\r\n");
    QProcess *folivo = launch("Folivo", {}, programEnvironment());
    const QString key = root_ + "/registry/HKEY_LOCAL_MACHINE/Software/OPFolivo.ini";
    QDeadlineTimer deadline(15000);
    // The key is made when the dialog is shown, after the request has been taken.
    while (!QFileInfo::exists(key) && !deadline.hasExpired() && folivo->state() == QProcess::Running)
        folivo->waitForFinished(50);
    ASSERT_TRUE(QFileInfo::exists(key));
    EXPECT_EQ(clipboard(), "");
    ASSERT_TRUE(closeAndWait(folivo));
    QFile stored(key);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString values = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(values.contains("CaptionFontsize=20")) << values.toStdString();
    EXPECT_TRUE(values.contains("DataColorModel=0")) << values.toStdString();
}

// A second request while a Folivo is open: the open one is brought forward and stays, and the new
// request is neither taken by a second Folivo nor written over the clipboard by Orvex.
TEST_F(FolivoProgram, ASecondRequestBringsTheOpenFolivoForward)
{
    putOnClipboard("OPExport#E0\r\nList\r\n1\r\n/nowhere/Buffer1.db\r\n0\r\n");
    QProcess *first = launch("Folivo", {}, programEnvironment());
    QDeadlineTimer deadline(15000);
    while (clipboard() != "" && !deadline.hasExpired() && first->state() == QProcess::Running)
        first->waitForFinished(50);
    ASSERT_EQ(clipboard(), "") << "the first took its request";
    deadline.setRemainingTime(15000);
    while (!platform::WindowMark::holder("TExcelOutFrm", "Folivo") && !deadline.hasExpired())
        first->waitForFinished(50);
    EXPECT_EQ(platform::WindowMark::holder("TExcelOutFrm", "Folivo"), first->processId());

    const QByteArray second = "OPExport#P0\r\nOther\r\n1\r\n/nowhere/Buffer2.db\r\n0\r\n";
    putOnClipboard(second);
    QProcess *again = launch("Folivo", {}, programEnvironment());
    ASSERT_TRUE(again->waitForFinished(15000)) << "a second Folivo does not stay";
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_EQ(clipboard(), second) << "the second start leaves the request where it was";

    // Orvex asks before it writes: the open Folivo comes forward, the clipboard is not touched.
    qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", messageLogPath().toUtf8());
    EXPECT_EQ(orvex::handOverExportRequest("OPExport#E0\r\nThird\r\n1\r\n/nowhere/Buffer3.db\r\n0\r\n"),
              orvex::HandOver::AlreadyOpen);
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    qunsetenv("ZEMLOR_EVENT_LOG");
    EXPECT_EQ(clipboard(), second);
    QFile events(root_ + "/events.log");
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(events.readAll().contains("Folivo is still busy with the last job"));
    // The operator pressed for it: a box says the job was not done.
    EXPECT_TRUE(messageLog().contains("caption=Orvex | text=Folivo is still busy with the last job: this print or export "
                                      "was not done!"))
        << messageLog().toStdString();

    // Asked forward twice, the open one is still there: the request to come forward does not end it.
    EXPECT_FALSE(first->waitForFinished(300));
    EXPECT_EQ(first->state(), QProcess::Running);
    ASSERT_TRUE(closeAndWait(first));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(platform::WindowMark::holder("TExcelOutFrm", "Folivo").has_value());
}

} // namespace
