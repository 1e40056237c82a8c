// Folivo as Orvex starts it: it takes the request from the clipboard once and clears it, ends at
// once without a request, and stores its settings when it is closed without a job.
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

} // namespace
