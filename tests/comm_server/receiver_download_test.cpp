// Merlo_Server's link server and Orvex's receiver thread together, as an operator's download runs
// them: one download after another on one connection, and a new client after one that dropped.
#include "platform/machine_root.h"
#include "session_fixture.h"
#include "tests/support/link_test_server/receiver_harness.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace merlo;
using namespace server_test;

QByteArray patterned(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 2048 + seed) & 0xFF);
    return bytes;
}

class ReceiverDownloadTest : public SessionTest {
protected:
    QString archivePath() const { return platform::programFolder() + "Taverlin.vn6"; }
    QByteArray received() const
    {
        QFile file(run_.filePath("Taverlin.vn6"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir run_;
};

// The second download reads the archive as it is then (a new project replaced it) and starts at
// its first byte, whatever the first one left behind.
TEST_F(ReceiverDownloadTest, TwoDownloadsOneAfterTheOtherOnOneConnectionLandWhole)
{
    const QByteArray first = patterned(3 * 1024 * 1024 + 5, 1);
    writeFile(archivePath(), first);
    context_.offeredFiles.setArchive(archivePath());
    link_testing::ReceiverHarness orvex(port_, run_.path());
    ASSERT_TRUE(orvex.connected());
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), first);

    const QByteArray second = patterned(2048 * 700, 2);
    QFile::remove(archivePath());
    writeFile(archivePath(), second);
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), second);
    EXPECT_TRUE(orvex.events().isEmpty()) << orvex.events().join('\n').toStdString();
    EXPECT_FALSE(context_.clients.paused());
    EXPECT_EQ(context_.clients.size(), 1);
}

// A client gone after its first chunk leaves nothing behind that the next one would get.
TEST_F(ReceiverDownloadTest, AfterAClientDroppedInItsDownloadTheNextGetsTheWholeProject)
{
    const QByteArray project = patterned(1024 * 1024 + 77, 3);
    writeFile(archivePath(), project);
    context_.offeredFiles.setArchive(archivePath());
    auto dropping = connectClient();
    const DownloadResult part = downloadProject(*dropping, true, 1);
    ASSERT_TRUE(part.fault.isEmpty()) << part.fault.toStdString();
    dropping->close();
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 0; }));

    link_testing::ReceiverHarness orvex(port_, run_.path());
    ASSERT_TRUE(orvex.connected());
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), project);
    EXPECT_FALSE(context_.clients.paused());
}

} // namespace
