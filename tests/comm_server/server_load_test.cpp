// The link server under load: broadcasts from another thread gathered into fewer sends and still
// whole and in order, many clients that read nothing bounded together, connections that never
// register dropped after a while, and room kept for a new client at the connection limit.
#include "platform/machine_root.h"
#include "tests/support/process_readings.h"
#include "session_fixture.h"

#include <QElapsedTimer>

#include <fstream>
#include <thread>

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

class ServerLoadTest : public SessionTest {
protected:
    QString archivePath() const { return platform::programFolder() + "Taverlin.vn6"; }
    void offerArchive(qsizetype bytes)
    {
        writeFile(archivePath(), QByteArray(bytes, 'p'));
        context_.offeredFiles.setArchive(archivePath());
    }
    // Settings of the running server are changed in its own thread.
    void inServer(const std::function<void(LinkServer &)> &change)
    {
        LinkServer &server = thread_.server();
        QMetaObject::invokeMethod(&server, [&] { change(server); }, Qt::BlockingQueuedConnection);
    }
    static long residentKiB() { return testing_support::residentKiB(); }
};

// Blocks broadcast from a poller's thread as fast as it can reach every client whole, each
// exactly once and in the order they were sent, however they were gathered.
TEST_F(ServerLoadTest, GatheredBroadcastsArriveWholeAndInOrder)
{
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(registeredClient());
    constexpr int kBlocks = 3000;
    std::thread poller([&] {
        for (int i = 0; i < kBlocks; ++i) {
            context_.words.write(0, static_cast<int>(i % 200), static_cast<uint16_t>(i));
            broadcaster_.Single_W_Register(0 + 256 * 1, i % 200);
        }
    });
    poller.join();
    for (auto &client : clients) {
        for (int i = 0; i < kBlocks; ++i) {
            const BlockFrame block = readBlock(*client);
            ASSERT_TRUE(block.checkMatches) << "block " << i;
            ASSERT_EQ(block.address, i % 200) << "block " << i;
        }
        EXPECT_TRUE(client->silent());
    }
}

// Clients that ask for a whole large project in chunks of 64 KiB at once and read nothing: what
// the server keeps for all of them together stays bounded, and a new client still downloads.
TEST_F(ServerLoadTest, ClientsThatNeverReadAreBoundedTogether)
{
    constexpr qsizetype kArchive = 8 * 1024 * 1024;
    offerArchive(kArchive);
    constexpr int kGreedy = 24;
    std::vector<uint8_t> requests = bytesOf(lf::encode(lf::MsgStartTransfer{}));
    const auto chunk = bytesOf(lf::encode(lf::MsgChunkRequest{0xFFFF}));
    for (qsizetype i = 0; i <= kArchive / 0xFFFF; ++i)
        requests.insert(requests.end(), chunk.begin(), chunk.end());
    const long before = residentKiB();
    std::vector<std::unique_ptr<TestClient>> greedy;
    for (int i = 0; i < kGreedy; ++i) {
        greedy.push_back(connectClient());
        greedy.back()->socket().setReadBufferSize(1);
        greedy.back()->send(requests);
    }
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == kGreedy; }, 20000));
    // Every greedy client has been heard until it was held back; give the server the time to
    // take in whatever it would.
    settle(500);
    const long grownMiB = (residentKiB() - before) / 1024;
    // Without a bound each would hold the whole project, 24 x 8 MiB; with one, the 32 MiB that
    // all may leave unread, a slice's replies past it for each, and what the test's own sockets
    // take.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grownMiB, 72)
        << "MiB grown for " << kGreedy << " clients that read nothing";
#else
    // AddressSanitizer holds freed memory in quarantine, so the resident size says nothing here;
    // the plain build checks the bound.
    static_cast<void>(grownMiB);
#endif

    auto other = connectClient();
    const DownloadResult download = downloadProject(*other);
    EXPECT_TRUE(download.done) << download.fault.toStdString();
}

// A connection that never sends a start code is closed once the time is over; a registered
// client stays.
TEST_F(ServerLoadTest, ConnectionsThatNeverRegisterAreDropped)
{
    auto client = registeredClient();
    inServer([](LinkServer &s) { s.setRegisterTime(std::chrono::milliseconds(300)); });
    auto idle = connectClient();
    EXPECT_TRUE(idle->closedByServer(10000));
    EXPECT_TRUE(waitForLogStarting("Drop from 127.0.0.1: no start code within"));
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 42));
    EXPECT_EQ(readBlock(*client).address, 42) << "the registered client is still served";
}

// At the connection limit the oldest connection that never registered makes room for a new
// client, which downloads as usual.
TEST_F(ServerLoadTest, ANewClientFindsRoomAtTheConnectionLimit)
{
    offerArchive(3 * 2048);
    auto registered = registeredClient();
    inServer([](LinkServer &s) { s.setConnectionLimit(3); });
    auto oldestIdle = connectClient();
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 2; }));
    auto youngerIdle = connectClient();
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 3; }));
    auto newcomer = connectClient();
    const DownloadResult download = downloadProject(*newcomer);
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    EXPECT_TRUE(oldestIdle->closedByServer());
    EXPECT_TRUE(waitForLogStarting("Drop from 127.0.0.1: unregistered connection closed to make room"));
    EXPECT_FALSE(youngerIdle->closedByServer(200));
    EXPECT_EQ(context_.clients.size(), 2);
}

// A registered client that stops reading is dropped once its backlog has stayed full for the
// stalled time; the other clients are still served.
TEST_F(ServerLoadTest, ARegisteredClientThatStopsReadingIsDropped)
{
    constexpr qsizetype kArchive = 8 * 1024 * 1024;
    offerArchive(kArchive);
    auto reader = registeredClient();
    inServer([](LinkServer &s) { s.setStalledTime(std::chrono::milliseconds(300)); });
    auto stopped = connectClient();
    stopped->socket().setReadBufferSize(1);
    std::vector<uint8_t> requests = bytesOf(lf::encode(lf::MsgStartTransfer{}));
    const auto chunk = bytesOf(lf::encode(lf::MsgChunkRequest{0xFFFF}));
    for (qsizetype i = 0; i <= kArchive / 0xFFFF; ++i)
        requests.insert(requests.end(), chunk.begin(), chunk.end());
    stopped->send(requests);
    ASSERT_TRUE(waitForLogStarting("Drop from 127.0.0.1: reads nothing of what waits for it", 20000))
        << log_.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return context_.clients.size() == 1; }));
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 42));
    EXPECT_EQ(readBlock(*reader).address, 42) << "the client that reads is still served";
}

// At the connection limit with every connection registered, the client silent longest past the
// idle time makes room; one that spoke since stays.
TEST_F(ServerLoadTest, AtTheLimitTheClientSilentLongestMakesRoom)
{
    offerArchive(2048);
    auto silent = registeredClient();
    auto talking = registeredClient();
    inServer([](LinkServer &s) {
        s.setConnectionLimit(2);
        s.setIdleTime(std::chrono::milliseconds(200));
    });
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 2; }));
    // Both have been silent past the idle time; then one speaks.
    const auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400); }));
    talking->send(bytesOf(lf::encode(lf::MsgScreenReport{3})));
    ASSERT_TRUE(waitForLog("Page:3"));
    auto newcomer = connectClient();
    const DownloadResult download = downloadProject(*newcomer);
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    EXPECT_TRUE(silent->closedByServer());
    EXPECT_TRUE(waitForLogStarting("Drop from 127.0.0.1: client silent for")) << log_.join('\n').toStdString();
    EXPECT_FALSE(talking->closedByServer(200));
    EXPECT_EQ(context_.clients.size(), 2);
}

} // namespace
