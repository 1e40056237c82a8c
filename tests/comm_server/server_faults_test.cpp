// Hostile and failing clients against the link server: one that never reads, one that floods
// start codes, one that drops in the middle of its download, and peers from outside this machine.
#include "platform/machine_root.h"
#include "tests/support/process_readings.h"
#include "session_fixture.h"

#include <QElapsedTimer>
#include <QNetworkInterface>

#include <fstream>

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

class ServerFaultsTest : public SessionTest {
protected:
    QString archivePath() const { return platform::programFolder() + "Taverlin.vn6"; }
    void offerArchive(qsizetype bytes)
    {
        writeFile(archivePath(), QByteArray(bytes, 'p'));
        context_.offeredFiles.setArchive(archivePath());
    }
};

using testing_support::residentKiB;

// Asking for 200 MiB of chunks and reading none of them costs the server what one backlog holds;
// the other clients are still served.
TEST_F(ServerFaultsTest, AClientThatNeverReadsItsDownloadCannotGrowTheServer)
{
    offerArchive(4 * 1024 * 1024);
    auto reader = registeredClient();
    const long before = residentKiB();
    QTcpSocket greedy;
    greedy.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(greedy.waitForConnected(5000));
    greedy.setReadBufferSize(1);   // its own side reads nothing either
    QByteArray requests = QByteArray::fromRawData("\xC8\xC8\xC8\xC8", 4);
    const QByteArray chunk = QByteArray::fromRawData("\xCE\xCE\x00\x08", 4);
    for (int i = 0; i < 100000; ++i)
        requests += chunk;
    greedy.write(requests);
    QElapsedTimer writing;
    writing.start();
    while (greedy.bytesToWrite() > 0 && writing.elapsed() < 3000)
        greedy.waitForBytesWritten(100);
    settle(300);
    const long grown = residentKiB() - before;
#if !defined(__SANITIZE_ADDRESS__)
    constexpr long kBoundKiB = 64 * 1024;
#else
    // The sanitizer keeps freed memory in quarantine a while, so what the replies churned through
    // counts as grown too: 41-67 MiB in parallel runs on two processors.
    constexpr long kBoundKiB = 128 * 1024;
#endif
    EXPECT_LT(grown, kBoundKiB) << "KiB grown while 200 MiB of replies were asked for: " << grown;

    auto other = connectClient();
    QElapsedTimer downloading;
    downloading.start();
    const DownloadResult download = downloadProject(*other);
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    // Generous for a sanitizer build on a loaded machine: a download held up behind the greedy
    // client would wait for it for ever.
    EXPECT_LT(downloading.elapsed(), 30000);
    greedy.abort();
}

// A burst of start codes from one client saves the retained registers once and does not hold up
// another client's download.
TEST_F(ServerFaultsTest, StartCodeBurstSavesOnceAndDoesNotDelayAnotherDownload)
{
    const QString folder = root() + "/orvex/";
    QDir().mkpath(folder);
    context_.applicationPath.replace(folder);
    offerArchive(64 * 1024);
    auto first = registeredClient();
    auto flooding = connectClient();
    std::vector<uint8_t> burst;
    for (int i = 0; i < 500; ++i)
        for (uint8_t b : {0xC8, 0xC8, 0xC8, 0xC8})
            burst.push_back(b);
    flooding->send(burst);
    ASSERT_TRUE(waitForLogStarting("Drop from 127.0.0.1: start code while its download runs"));

    QElapsedTimer downloading;
    downloading.start();
    const DownloadResult again = downloadProject(*first);
    EXPECT_TRUE(again.done) << again.fault.toStdString();
    EXPECT_LT(downloading.elapsed(), 2000);
    const auto saves = [&] { return std::ranges::count_if(log_, [](const QString &l) { return l.startsWith("Save: < "); }); };
    EXPECT_TRUE(waitFor([&] { return saves() >= 2; }, 5000));
    settle(100);
    EXPECT_EQ(saves(), 2) << "one save of each file, for the one registration; the images did not change";
    EXPECT_TRUE(QFile::exists(folder + "Link1.Dat"));

    context_.words.write(0, 5, 77);
    auto third = connectClient();
    EXPECT_TRUE(downloadProject(*third).done);
    EXPECT_TRUE(waitFor([&] { return saves() >= 3; }, 5000));
    settle(100);
    EXPECT_EQ(saves(), 3) << "a changed image is saved again, and only the file it belongs to";
}

// Every chunk of a file asked for at once: the replies pass what the system takes and wait, in
// order, behind it. Read late, the client passes the backlog limit and is not heard until it
// reads; read at once, the system takes more while replies are still being written, which must
// not let them overtake the ones waiting. Either way the download is the file byte for byte, with
// one end.
TEST_F(ServerFaultsTest, ADownloadAskedForAtOnceArrivesWholeAndInOrder)
{
    // More than the system's socket buffers and the backlog a client may leave unread together.
    constexpr qsizetype kBytes = 16 * 1024 * 1024;
    QByteArray archive(kBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < kBytes; ++i)
        archive[i] = static_cast<char>((i * 7 + i / 2048) & 0xFF);   // a chunk out of place shows
    writeFile(archivePath(), archive);
    context_.offeredFiles.setArchive(archivePath());
    std::vector<uint8_t> requests = bytesOf(lf::encode(lf::MsgStartTransfer{}));
    const auto chunk = bytesOf(lf::encode(lf::MsgChunkRequest{2048}));
    for (qsizetype i = 0; i < kBytes / 2048; ++i)
        requests.insert(requests.end(), chunk.begin(), chunk.end());

    const struct {
        const char *name;
        int readAfterMs;
    } cases[] = {
        {"read at once, while the replies are written", 0},
        {"read late, past the backlog limit", 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto client = connectClient();
        client->socket().setReadBufferSize(64 * 1024);   // takes no more until the test reads
        client->send(requests);
        settle(c.readAfterMs);
        ASSERT_EQ(client->readWord(), 1);
        EXPECT_EQ(client->readLine(), "16777216|Taverlin.vn6\r\n");
        // Bounded generously: sanitizer builds on a loaded machine move a few MiB a second.
        const QByteArray got = client->read(kBytes, 60000);
        ASSERT_EQ(got.size(), kBytes);
        const auto firstDifference = std::ranges::mismatch(got, archive).in1 - got.begin();
        EXPECT_EQ(firstDifference, kBytes) << "the bytes differ from offset " << firstDifference;
        EXPECT_EQ(client->readWord(), 0xCACA);
        EXPECT_EQ(client->readWord(), 0xCACA);
        EXPECT_TRUE(client->silent());
        EXPECT_FALSE(context_.clients.paused());
    }
}

// Orvex killed in the middle of its download: the others' broadcasts go on at once, not after a
// thousand dropped ones.
TEST_F(ServerFaultsTest, AClientDroppedInItsDownloadEndsTheBroadcastPause)
{
    offerArchive(3 * 2048);
    auto listener = registeredClient();
    auto dropping = connectClient();
    const DownloadResult part = downloadProject(*dropping, true, 1);
    ASSERT_TRUE(part.fault.isEmpty());
    ASSERT_TRUE(context_.clients.paused());
    dropping->close();
    ASSERT_TRUE(waitFor([&] { return !context_.clients.paused(); }, 2000));
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 42));
    EXPECT_EQ(readBlock(*listener).address, 42);
}

// With no AllowedPeers only this machine can reach the port at all: the server listens on the
// loopback address, so a peer from outside is never accepted, not even to be refused.
TEST_F(ServerFaultsTest, WithoutAllowedPeersTheServerListensOnLoopbackOnly)
{
    EXPECT_EQ(thread_.server().listenAddress(), QHostAddress(QHostAddress::LocalHost));
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket outside;
        outside.connectToHost(address, port_);
        EXPECT_FALSE(outside.waitForConnected(1000)) << address.toString().toStdString();
    }
    EXPECT_FALSE(std::ranges::any_of(log_, [](const QString &l) { return l == "< Refused a Client >"; }));
}

} // namespace
