// Merlo_Server's link server and Orvex's receiver thread together, as an operator's download runs
// them: one download after another on one connection, and a new client after one that dropped.
#include "platform/machine_root.h"
#include "session_fixture.h"
#include "tests/support/link_test_server/receiver_harness.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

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

// Panel mode keeps several chunk requests in flight: every file lands whole, the ones that end
// inside a chunk, in its first chunk and empty among them, and no request runs past a file's end
// into the next announcement.
TEST_F(ReceiverDownloadTest, ChunksInFlightLandEveryFileWhole)
{
    const struct {
        const char *name;
        qsizetype archive;
        qsizetype retained;
    } cases[] = {
        {"archive of many chunks, retained file inside one", 2048 * 37 + 5, 700},
        {"archive inside the first chunk, empty retained file", 11, 0},
        {"both ending on a chunk's end", 2048 * 16, 2048 * 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = patterned(c.archive, 3);
        const QByteArray retained = patterned(c.retained, 4);
        QFile::remove(archivePath());
        writeFile(archivePath(), archive);
        const QString retainedPath = platform::programFolder() + "Link1.Dat";
        QFile::remove(retainedPath);
        writeFile(retainedPath, retained);
        context_.offeredFiles.setArchive(archivePath());
        context_.offeredFiles.append(retainedPath);
        link_testing::ReceiverHarness orvex(port_, run_.path(), link_client::TTCPthread::kChunksInFlight);
        ASSERT_TRUE(orvex.connected());
        ASSERT_TRUE(orvex.download());
        EXPECT_EQ(received(), archive);
        QFile got(run_.filePath("Link1.Dat"));
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(), retained);
        EXPECT_TRUE(orvex.events().isEmpty()) << orvex.events().join('\n').toStdString();
        orvex.close();
        ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 0; }));
    }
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

// Orvex asks for each chunk as soon as the last one came, and the server waits for such a
// client's requests without going back to its event loop; another client's frame is still heard
// in the middle of that download, not after it.
TEST_F(ReceiverDownloadTest, AnotherClientIsHeardInTheMiddleOfADownloadAskedForAtFullSpeed)
{
    const QByteArray project = patterned(16 * 1024 * 1024, 4);
    writeFile(archivePath(), project);
    context_.offeredFiles.setArchive(archivePath());
    // Longer than any pause between two of Orvex's requests, on any machine: the server would
    // never leave the download but for the end of its turn.
    QMetaObject::invokeMethod(
        &thread_.server(), [&] { thread_.server().setChunkRequestWait(std::chrono::milliseconds(50)); },
        Qt::BlockingQueuedConnection);
    // -1 until the other client's frame is handled; then whether the download still ran.
    std::atomic<int> downloadRanWhenHeard{-1};
    QObject::connect(
        &thread_.server(), &LinkServer::logLinesReady, &thread_.server(),
        [&] {
            const QStringList lines = thread_.server().takeLogLines();
            if (lines.contains("Page:5"))
                downloadRanWhenHeard = context_.clients.paused() ? 1 : 0;
        },
        Qt::DirectConnection);
    // This handler is the one that takes the lines, and what was logged before is taken, so
    // that the next line is told to it at once.
    QObject::disconnect(&thread_.server(), &LinkServer::logLinesReady, &recorder_, nullptr);
    thread_.server().takeLogLines();
    auto other = link_client::LinkSocket::connectTo("127.0.0.1", port_, std::chrono::seconds(5));
    ASSERT_TRUE(other);
    link_testing::ReceiverHarness orvex(port_, run_.path());
    ASSERT_TRUE(orvex.connected());
    std::atomic<bool> sent{false};
    std::thread reporting([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!context_.clients.paused() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sent = (*other)->write(link_frames::encode(link_frames::MsgScreenReport{5}));
    });
    const bool done = orvex.download(std::chrono::minutes(1));
    reporting.join();
    ASSERT_TRUE(done);
    ASSERT_TRUE(sent);
    EXPECT_EQ(received(), project);
    ASSERT_TRUE(waitFor([&] { return downloadRanWhenHeard >= 0; }));
    EXPECT_EQ(downloadRanWhenHeard, 1) << "the other client was heard only once the download had ended";
    EXPECT_FALSE(context_.clients.paused());
}

} // namespace
