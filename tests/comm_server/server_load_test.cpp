// The link server under load: broadcasts from another thread gathered into fewer sends and still
// whole and in order, many clients that read nothing bounded together, connections that never
// register dropped after a while, and room kept for a new client at the connection limit.
#include "platform/machine_root.h"
#include "tests/support/process_readings.h"
#include "session_fixture.h"

#include <QElapsedTimer>

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

// Register writes that cost the server's thread a fixed time each, as a slow store of settings
// would, noted in the order they were handled with the address that tells whose they were. At
// one write it sends a broadcast, and from then on it looks, write by write, whether the
// broadcast has reached a listening client's socket.
class SlowSettings : public MeterSettingSink {
public:
    SlowSettings(std::size_t expected, std::size_t broadcastAt, std::function<void()> broadcast, int listener,
                 std::chrono::microseconds cost = std::chrono::microseconds(20))
        : expected_(expected), broadcastAt_(broadcastAt), broadcast_(std::move(broadcast)), listener_(listener), cost_(cost) {}

    void writeMeterSetting(int, int address, std::span<const uint16_t>, bool) override
    {
        for (const auto until = std::chrono::steady_clock::now() + cost_; std::chrono::steady_clock::now() < until;) {
        }
        writers.push_back(address);
        ++handled;
        if (writers.size() == broadcastAt_)
            broadcast_();
        else if (writers.size() > broadcastAt_ && heardAt == 0 && readable())
            heardAt = writers.size();
        if (writers.size() == expected_)
            all_.set_value();
    }
    bool allHandled() { return all_.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready; }

    // Read only once allHandled() said so.
    std::vector<int> writers;
    std::atomic<std::size_t> handled{0};   // so far, for any thread
    std::size_t heardAt = 0;   // the write after which the broadcast was there, 0 for never

private:
    bool readable() const
    {
        pollfd waiting{listener_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }
    std::size_t expected_;
    std::size_t broadcastAt_;
    std::function<void()> broadcast_;
    int listener_;
    std::chrono::microseconds cost_;
    std::promise<void> all_;
};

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
    // Registered clients, each with its flood of register writes to an address of its own; the
    // number of writes in all.
    std::size_t writeFloods(int count, std::size_t bytesEach, std::vector<std::unique_ptr<TestClient>> &clients,
                            std::vector<std::vector<uint8_t>> &floods)
    {
        std::size_t frames = 0;
        for (int i = 0; i < count; ++i) {
            clients.push_back(registeredClient());
            const auto frame = bytesOf(*lf::encode(lf::MsgRegisterBlock{0, static_cast<uint16_t>(100 + i), {7}}));
            std::vector<uint8_t> bytes;
            while (bytes.size() + frame.size() <= bytesEach)
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            frames += bytes.size() / frame.size();
            floods.push_back(std::move(bytes));
        }
        return frames;
    }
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

// A crowd of connections doing different things at once: strangers flooding frames of every kind
// before any start code, clients that read nothing, clients that write. The server stays bounded
// (what it holds, what its log keeps), a good client still downloads and hears the broadcasts,
// and nothing a stranger sent reached the polls.
TEST_F(ServerLoadTest, ACrowdOfHostileConnectionsLeavesTheServerBoundedAndAGoodClientServed)
{
    offerArchive(64 * 1024);
    struct Flood {
        const char *name;
        std::vector<uint8_t> frame;
    };
    const Flood floods[] = {
        {"screen report", bytesOf(lf::encode(lf::MsgScreenReport{5}))},
        {"message id", bytesOf(lf::encode(lf::MsgSendMessageID{3, 0xFFFA}))},
        {"time pulse", bytesOf(lf::encode(lf::MsgTimePulse{3 * 256 + 4, 10, 20}))},
        {"memo text", bytesOf(*lf::encode(lf::MsgMemoText{2, std::string(900, 'm')}))},
        {"bit write", bytesOf(*lf::encode(lf::MsgBitBlock{0, 7, {1}}))},
        {"register write", bytesOf(*lf::encode(lf::MsgRegisterBlock{0, 100, {1234}}))},
        {"read scheme", bytesOf(*lf::encode(lf::MsgReadScheme{{{0, 0, 100, 5}}, {}}))},
        {"garbage", std::vector<uint8_t>(64, 0xA5)},
    };
    constexpr int kStrangers = 96;
    constexpr qsizetype kBytesEach = 256 * 1024;
    [[maybe_unused]] const long before = residentKiB();   // the bound is checked without the sanitizer
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i < kStrangers; ++i) {
        const Flood &f = floods[static_cast<std::size_t>(i) % std::size(floods)];
        std::vector<uint8_t> bytes;
        while (static_cast<qsizetype>(bytes.size()) < kBytesEach)
            bytes.insert(bytes.end(), f.frame.begin(), f.frame.end());
        crowd.push_back(connectClient());
        crowd.back()->send(bytes);
    }
    std::vector<std::unique_ptr<TestClient>> deaf;
    for (int i = 0; i < 8; ++i) {
        deaf.push_back(registeredClient());
        deaf.back()->socket().setReadBufferSize(1);
    }
    auto good = registeredClient();
    long peakKiB = residentKiB();
    std::atomic<bool> broadcasting{true};
    std::thread poller([&] {
        for (int i = 0; broadcasting && i < 20000; ++i)
            broadcaster_.Single_W_Register(0 + 256 * 100, 0);
    });
    auto late = connectClient();
    const DownloadResult download = downloadProject(*late);
    broadcasting = false;
    poller.join();
    peakKiB = std::max(peakKiB, residentKiB());
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    // The good client hears a block broadcast after the crowd.
    context_.words.write(0, 4321, 77);
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 4321));
    bool heard = false;
    for (int i = 0; i < 25000 && !heard; ++i) {
        const BlockFrame block = readBlock(*good);
        if (!block.checkMatches)
            break;
        heard = block.address == 4321;
    }
    EXPECT_TRUE(heard) << "the good client's broadcasts went on";
    // Each stranger sent more than a connection may before its start code: it is closed, and
    // what the server took of its flood is what the bounds below hold.
    for (auto &stranger : crowd)
        EXPECT_TRUE(stranger->closedByServer(20000));
    EXPECT_TRUE(waitForLogStarting(QStringLiteral("Drop from 127.0.0.1: ")));
    EXPECT_FALSE(log_.filter(QStringLiteral("without a start code, connection closed")).isEmpty());
    peakKiB = std::max(peakKiB, residentKiB());
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT((peakKiB - before) / 1024, 150) << "MiB grown under the crowd";
#endif
    EXPECT_LT(log_.size(), 2 * static_cast<qsizetype>(LogFunnel::kLineLimit) + 200) << "lines the log was given";
    EXPECT_TRUE(context_.readSchemes.copy().link1.empty()) << "no stranger's read scheme is polled";
    EXPECT_EQ(context_.writeQueues.link(1).copy().length, 0) << "no stranger's write is queued";
    EXPECT_EQ(recorder_.count(WM_METERSOPEN) + recorder_.count(WM_BITWRITE), 0);
}

// Strangers that send without pause, faster than the server parses, before any start code, and
// connect again each time the server closes them: each connection's turn reads a bounded amount
// and a stranger is closed after a few KiB, so the server's thread still serves a client that
// downloads and the broadcasts. Reading on while every read came back full once kept the thread
// on one flood for as long as it lasted.
TEST_F(ServerLoadTest, StrangersFloodingWithoutPauseStarveNoClient)
{
    offerArchive(256 * 1024);
    auto good = registeredClient();
    std::vector<uint8_t> frames;
    const std::vector<uint8_t> one = bytesOf(lf::encode(lf::MsgSendMessageID{3, 0xFFFA}));
    while (frames.size() < 64 * 1024)
        frames.insert(frames.end(), one.begin(), one.end());
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(thread_.server().serverPort());
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kStrangers = 6;
    struct Floods {
        std::atomic<bool> on{true};
        std::atomic<int> closed{0};
        std::vector<std::thread> threads;
        ~Floods()
        {
            on = false;
            for (std::thread &t : threads)
                t.join();
        }
    } floods;
    // Bounded: each stops when the test is done or after 10,000 connections. A send waits 50 ms
    // at the most, so that the end of the test is seen.
    for (int i = 0; i < kStrangers; ++i) {
        floods.threads.emplace_back([&] {
            for (int connections = 0; floods.on && connections < 10000; ++connections) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0)
                    break;
                const timeval wait{0, 50 * 1000};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
                if (::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0) {
                    ::close(fd);
                    break;
                }
                while (floods.on) {
                    const ssize_t n = ::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL);
                    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                        ++floods.closed;
                        break;
                    }
                }
                ::close(fd);
            }
        });
    }
    // The floods are under way: the server has closed each stranger a few times.
    ASSERT_TRUE(waitFor([&] { return floods.closed >= 4 * kStrangers; }, 10000)) << floods.closed << " closed";
    auto late = connectClient();
    const DownloadResult download = downloadProject(*late);
    context_.words.write(0, 4321, 77);
    const bool broadcast = broadcaster_.Single_W_Register(0 + 256 * 1, 4321);
    bool heard = false;
    for (int i = 0; i < 25000 && broadcast && !heard; ++i) {
        const BlockFrame block = readBlock(*good);
        if (!block.checkMatches)
            break;
        heard = block.address == 4321;
    }
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    EXPECT_TRUE(heard) << "the registered client's broadcast came through the floods";
    EXPECT_TRUE(waitFor([&] { return !log_.filter(QStringLiteral("without a start code, connection closed")).isEmpty(); }))
        << "the strangers are closed";
}

// A dozen clients' floods of register writes, each waiting in full when the server comes to it,
// with writes that cost the server's thread: a client's turn ends after a short time with its
// frames left for its next, so the next client's writes come after a few of the first's, and a
// broadcast made meanwhile goes out when that turn ends, not once every client has had its
// turn. A turn bounded by bytes alone handled each client's whole flood before the next one's,
// and a broadcast waited for the round.
TEST_F(ServerLoadTest, AClientsTurnEndsInTimeForTheOthersAndTheBroadcasts)
{
    offerArchive(2048);
    auto listener = registeredClient();
    constexpr int kFlooders = 12;
    constexpr std::size_t kFloodBytes = 8 * 1024;
    std::vector<std::unique_ptr<TestClient>> flooders;
    std::vector<std::vector<uint8_t>> floods;
    const std::size_t frames = writeFloods(kFlooders, kFloodBytes, flooders, floods);
    context_.words.write(0, 4321, 77);
    constexpr std::size_t kBroadcastAt = 10;
    SlowSettings settings(frames, kBroadcastAt, [this] { broadcaster_.Single_W_Register(0 + 256 * 1, 4321); },
                          static_cast<int>(listener->socket().socketDescriptor()));
    inServer([&](LinkServer &) { context_.meterSettings = &settings; });
    {
        HeldServer held(thread_.server());
        ASSERT_TRUE(held.held());
        for (int i = 0; i < kFlooders; ++i)
            flooders[static_cast<std::size_t>(i)]->send(floods[static_cast<std::size_t>(i)]);
    }
    // The test thread handles no events until then: the listener's bytes stay in its socket.
    ASSERT_TRUE(settings.allHandled());
    inServer([&](LinkServer &) { context_.meterSettings = &meters_; });
    const int whoseFirst = settings.writers.front();
    const auto otherFirst = std::ranges::find_if(settings.writers, [&](int a) { return a != whoseFirst; });
    ASSERT_NE(otherFirst, settings.writers.end());
    EXPECT_LT(otherFirst - settings.writers.begin(), 100) << "writes before another client's first, of " << frames;
    ASSERT_NE(settings.heardAt, 0U) << "the broadcast reached the listener";
    EXPECT_LT(settings.heardAt - kBroadcastAt, 100U) << "writes handled before the broadcast went out, of " << frames;
    EXPECT_EQ(readBlock(*listener).address, 4321);
}

// A client fetching its download is read after every other connection's turn: each of its
// requests, a round trip apart, is answered after one turn of the writing clients and not after
// a round of all of theirs. Without it, with the server not waiting on the client, every chunk
// took a round.
TEST_F(ServerLoadTest, AClientFetchingItsDownloadIsHeardAfterEachTurn)
{
    constexpr int kChunks = 20;
    offerArchive(kChunks * 2048);
    inServer([](LinkServer &s) { s.setChunkRequestWait(std::chrono::microseconds(0)); });
    constexpr int kFlooders = 12;
    std::vector<std::unique_ptr<TestClient>> flooders;
    std::vector<std::vector<uint8_t>> floods;
    const std::size_t frames = writeFloods(kFlooders, 8 * 1024, flooders, floods);
    auto fetcher = connectClient();
    // A turn then holds a score of writes and lasts about 2 ms; a round, a dozen of them.
    SlowSettings settings(frames, frames + 1, [] {}, -1, std::chrono::microseconds(100));
    inServer([&](LinkServer &) { context_.meterSettings = &settings; });
    {
        HeldServer held(thread_.server());
        ASSERT_TRUE(held.held());
        for (int i = 0; i < kFlooders; ++i)
            flooders[static_cast<std::size_t>(i)]->send(floods[static_cast<std::size_t>(i)]);
    }
    const std::size_t before = settings.handled;
    const DownloadResult download = downloadProject(*fetcher);
    const std::size_t during = settings.handled - before;
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    // About two dozen round trips, a turn or two of the writers' each: some 1,000 writes. Taking
    // a round each, they took every write there was, and the floods ran out before the download.
    EXPECT_LT(during, frames / 2) << "writes handled during the download, of " << frames;
    ASSERT_TRUE(settings.allHandled());
    inServer([&](LinkServer &) { context_.meterSettings = &meters_; });
}

// Before its start code a connection is read no further than it may send: the frames past that
// are never parsed, and a start code behind them registers nothing. A client whose start code
// comes first has everything it sent with it taken.
TEST_F(ServerLoadTest, AStrangerIsReadNoFurtherThanItMaySendBeforeItsStartCode)
{
    offerArchive(2048);
    const auto pulse = [](uint16_t n) { return bytesOf(lf::encode(lf::MsgTimePulse{3 * 256 + 4, n, 0})); };
    const std::size_t pulseBytes = pulse(0).size();
    std::vector<uint8_t> numbered;
    for (uint16_t n = 1; numbered.size() < 4 * LinkServer::kUnregisteredBytes; ++n) {
        const auto one = pulse(n);
        numbered.insert(numbered.end(), one.begin(), one.end());
    }
    const auto start = bytesOf(lf::encode(lf::MsgStartTransfer{}));
    std::vector<uint8_t> startLast = numbered;
    startLast.insert(startLast.end(), start.begin(), start.end());
    auto stranger = connectClient();
    stranger->send(startLast);
    EXPECT_TRUE(stranger->closedByServer());
    ASSERT_TRUE(waitFor([&] { return !log_.filter(QStringLiteral("without a start code, connection closed")).isEmpty(); }));
    int parsed = 0;
    static const QRegularExpression numberedPulse(QStringLiteral("^时间脉冲:3页 第4个=(\\d+):0$"));
    for (const QString &line : std::as_const(log_)) {
        if (const auto match = numberedPulse.match(line); match.hasMatch())
            parsed = std::max(parsed, match.captured(1).toInt());
    }
    EXPECT_GT(parsed, 0);
    EXPECT_LE(static_cast<qint64>(parsed * pulseBytes), LinkServer::kUnregisteredBytes + static_cast<qint64>(pulseBytes))
        << "pulses parsed, of " << numbered.size() / pulseBytes;
    EXPECT_EQ(context_.clients.size(), 0U);

    std::vector<uint8_t> startFirst = start;
    for (int n = 0; startFirst.size() < 4 * LinkServer::kUnregisteredBytes; ++n) {
        const auto write = bytesOf(*lf::encode(lf::MsgRegisterBlock{0, static_cast<uint16_t>(n % 64), {static_cast<uint16_t>(n)}}));
        startFirst.insert(startFirst.end(), write.begin(), write.end());
    }
    const std::size_t writes = (startFirst.size() - start.size()) / bytesOf(*lf::encode(lf::MsgRegisterBlock{0, 0, {0}})).size();
    auto client = connectClient();
    client->send(startFirst);
    EXPECT_TRUE(waitFor([&] { return meters_.count() == writes; })) << meters_.count() << " of " << writes;
    EXPECT_FALSE(client->closedByServer(200));
    EXPECT_EQ(context_.clients.size(), 1U);
}

// Connections made while the server's thread is in a long round wait in the system until it
// accepts them: a few hundred at once, as a crowd that connects again and again makes, all
// complete, and none is left to the system's resend of a dropped handshake a second later.
TEST_F(ServerLoadTest, ConnectionsMadeWhileTheServerIsBusyAllComplete)
{
    constexpr int kConnections = 300;
    std::ifstream somaxconn("/proc/sys/net/core/somaxconn");
    int systemLimit = 0;
    if (somaxconn >> systemLimit && systemLimit < kConnections)
        GTEST_SKIP() << "the system keeps " << systemLimit << " connections waiting at most";
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port_);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> connecting;
    {
        HeldServer held(thread_.server());
        ASSERT_TRUE(held.held());
        for (int i = 0; i < kConnections; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            connecting.push_back(pollfd{fd, POLLOUT, 0});
            const int made = ::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server);
            ASSERT_TRUE(made == 0 || errno == EINPROGRESS);
        }
        // Each handshake the system completes makes its socket writable.
        const auto complete = [&] {
            for (pollfd &p : connecting)
                p.revents = 0;
            return ::poll(connecting.data(), connecting.size(), 0) == kConnections
                   && std::ranges::all_of(connecting, [](const pollfd &p) { return (p.revents & POLLOUT) != 0 && (p.revents & POLLERR) == 0; });
        };
        EXPECT_TRUE(waitFor(complete, 10000)) << "connections complete while the server is busy";
    }
    EXPECT_TRUE(waitFor([&] { return thread_.server().connectionCount() == kConnections; }, 10000))
        << thread_.server().connectionCount() << " accepted";
    for (const pollfd &p : connecting)
        ::close(p.fd);
    EXPECT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 0; }, 10000));
}

// Link-log lines taken from the server in the test thread without handling its events, the
// window's messages among them: true once one of them is the line.
bool loggedMeanwhile(LinkServer &server, QStringList &lines, const QString &line, std::chrono::milliseconds wait)
{
    for (const auto until = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < until;) {
        lines << server.takeLogLines();
        if (lines.contains(line))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::vector<uint8_t> bitWrites(int count, uint16_t thenScreen)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const auto bit = bytesOf(*lf::encode(lf::MsgBitBlock{0, static_cast<uint16_t>(i % 100), {1}}));
        bytes.insert(bytes.end(), bit.begin(), bit.end());
    }
    const auto report = bytesOf(lf::encode(lf::MsgScreenReport{thenScreen}));
    bytes.insert(bytes.end(), report.begin(), report.end());
    return bytes;
}

// A client that writes bits without pause posts a message to the window for each. Past a
// hundred of its messages that the window has not handled, its frames wait in the system until
// the window has caught up, so that a window slower than the link holds no growing queue and
// the signal that ends the program does not wait behind one; the other clients are heard
// meanwhile, and none of the writes is lost.
TEST_F(ServerLoadTest, AClientWaitsWhileTheWindowHasAHundredOfItsMessagesToHandle)
{
    offerArchive(2048);
    auto writer = registeredClient();
    auto other = registeredClient();
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_NEWCLIENT) == 2; }));
    constexpr int kBits = 20 * LinkServer::kWindowMessagesPerClient;
    writer->send(bitWrites(kBits, 9));
    other->send(bytesOf(lf::encode(lf::MsgScreenReport{7})));
    QStringList lines;
    EXPECT_TRUE(loggedMeanwhile(thread_.server(), lines, QStringLiteral("Page:7"), std::chrono::seconds(10))) << "the other client is heard";
    EXPECT_FALSE(loggedMeanwhile(thread_.server(), lines, QStringLiteral("Page:9"), std::chrono::milliseconds(500)))
        << "the writer waits for the window";
    EXPECT_TRUE(waitFor([&] { return recorder_.count(WM_BITWRITE) == kBits; }, 20000)) << recorder_.count(WM_BITWRITE);
    EXPECT_TRUE(waitForLog(QStringLiteral("Page:9"), 10000) || lines.contains(QStringLiteral("Page:9")));
}

// Clients that each stay under their own bound are held together: past a thousand messages of
// all clients waiting for the window, a client with one of its own among them waits too, as
// clients that connect again and again, each with a bound of its own, would otherwise pile up.
TEST_F(ServerLoadTest, ClientsWaitTogetherWhileTheWindowHasAThousandOfTheirMessagesToHandle)
{
    offerArchive(2048);
    constexpr int kWriters = 15;
    constexpr int kBitsEach = LinkServer::kWindowMessagesPerClient - 1;
    static_assert(kWriters * kBitsEach > LinkServer::kWindowMessagesInAll + 2 * kBitsEach);
    std::vector<std::unique_ptr<TestClient>> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(registeredClient());
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_NEWCLIENT) == kWriters; }));
    for (int i = 0; i < kWriters; ++i)
        writers[static_cast<std::size_t>(i)]->send(bitWrites(kBitsEach, static_cast<uint16_t>(100 + i)));
    QStringList lines;
    const auto through = [&] {
        return std::ranges::count_if(lines, [](const QString &l) { return l.startsWith(QStringLiteral("Page:1")); });
    };
    // No more than those whose writes fit under the bound of all go through meanwhile.
    loggedMeanwhile(thread_.server(), lines, QStringLiteral("no such line"), std::chrono::milliseconds(500));
    EXPECT_LE(through(), LinkServer::kWindowMessagesInAll / kBitsEach + 1) << "clients through while the window handled nothing";
    EXPECT_TRUE(waitFor([&] { return recorder_.count(WM_BITWRITE) == kWriters * kBitsEach; }, 20000)) << recorder_.count(WM_BITWRITE);
    EXPECT_TRUE(waitFor([&] { return through() + log_.filter(QRegularExpression(QStringLiteral("^Page:1\\d\\d$"))).size() == kWriters; }));
}

} // namespace

