// Who makes room at the server's limits: downloads that ask for nothing are closed, connections
// that neither read nor ask go before a quiet client that reads, and one address holds no more
// than its share.
#include "platform/machine_root.h"
#include "session_fixture.h"

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

class ServerRoomTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        const QString archive = platform::programFolder() + "Taverlin.vn6";
        writeFile(archive, QByteArray(3 * 2048, 'p'));
        context_.offeredFiles.setArchive(archive);
    }
    void inServer(const std::function<void(LinkServer &)> &change)
    {
        LinkServer &server = thread_.server();
        QMetaObject::invokeMethod(&server, [&] { change(server); }, Qt::BlockingQueuedConnection);
    }
    // Sends its start code, takes the announcement and then asks for nothing.
    std::unique_ptr<TestClient> startsAndAsksNothing()
    {
        auto client = connectClient();
        const int before = context_.clients.size();
        client->send(bytesOf(lf::encode(lf::MsgStartTransfer{})));
        EXPECT_EQ(client->readWord(), 1);
        EXPECT_FALSE(client->readLine().isEmpty());
        EXPECT_TRUE(waitFor([&] { return context_.clients.size() == before + 1; }));
        return client;
    }
    static void passes(std::chrono::milliseconds time)
    {
        const auto since = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() - since > time; }, 10000));
    }
    bool logged(const QString &start) const
    {
        return std::ranges::any_of(log_, [&](const QString &l) { return l.startsWith(start); });
    }
};

// A download whose client stops asking is closed once the silence is over, whether it never
// asked or stopped in the middle; one that goes on asking, slowly, is kept, and so is a client
// whose download is done.
TEST_F(ServerRoomTest, ADownloadThatAsksForNothingIsClosed)
{
    inServer([](LinkServer &s) { s.setDownloadSilence(std::chrono::milliseconds(300)); });
    auto done = registeredClient();
    auto neverAsks = startsAndAsksNothing();
    auto stopsHalfway = startsAndAsksNothing();
    stopsHalfway->send(bytesOf(lf::encode(lf::MsgChunkRequest{2048})));
    ASSERT_EQ(stopsHalfway->read(2048).size(), 2048);
    auto slow = startsAndAsksNothing();
    for (int chunk = 0; chunk < 3; ++chunk) {
        passes(std::chrono::milliseconds(150));
        slow->send(bytesOf(lf::encode(lf::MsgChunkRequest{2048})));
        ASSERT_EQ(slow->read(2048).size(), 2048) << "chunk " << chunk;
    }
    EXPECT_TRUE(neverAsks->closedByServer());
    EXPECT_TRUE(stopsHalfway->closedByServer());
    EXPECT_TRUE(waitFor([&] { return logged("Drop from 127.0.0.1: its download asked for nothing for 0.3 s"); }));
    EXPECT_EQ(slow->readWord(), 0xCACA) << "the slow download goes on to its end";
    EXPECT_FALSE(slow->closedByServer(100));
    EXPECT_FALSE(done->closedByServer(100));
    EXPECT_TRUE(waitFor([&] { return context_.clients.size() == 2; }));
}

// At the connection limit, filled by connections that registered and then sent nothing, a
// newcomer gets in, and the quiet client that took its project and hears the broadcasts stays,
// though it has sent nothing for longer than the idle time.
TEST_F(ServerRoomTest, ConnectionsThatNeitherReadNorAskGoBeforeAQuietClient)
{
    auto quiet = registeredClient();
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(startsAndAsksNothing());
    inServer([](LinkServer &s) {
        s.setConnectionLimit(5);
        s.setIdleTime(std::chrono::milliseconds(100));
        s.setAskedNothing(std::chrono::milliseconds(100));
    });
    passes(std::chrono::milliseconds(200));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto newcomer = connectClient();
        const DownloadResult download = downloadProject(*newcomer);
        EXPECT_TRUE(download.done) << download.fault.toStdString();
        idle.push_back(std::move(newcomer));
    }
    EXPECT_FALSE(quiet->closedByServer(100)) << "the quiet client that reads keeps its place";
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 42));
    EXPECT_EQ(readBlock(*quiet).address, 42);
    EXPECT_TRUE(idle[0]->closedByServer()) << "the one that asked nothing longest went first";
    EXPECT_TRUE(idle[1]->closedByServer());
    EXPECT_FALSE(idle[2]->closedByServer(100));
    EXPECT_TRUE(waitFor([&] { return logged("Drop from 127.0.0.1: client that neither reads nor asks for"); }));
}

// One address holds no more than its share: past it a newcomer from there makes room among its
// connections, strangers first, and is refused when all of them are clients at work.
TEST_F(ServerRoomTest, OneAddressHoldsNoMoreThanItsShare)
{
    inServer([](LinkServer &s) { s.setAddressLimit(3); });
    auto first = registeredClient();
    auto second = registeredClient();
    auto stranger = connectClient();
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 3; }));
    auto third = registeredClient();
    EXPECT_TRUE(stranger->closedByServer());
    EXPECT_EQ(thread_.server().connectionCount(), 3);

    auto refused = connectClient();
    EXPECT_TRUE(refused->closedByServer()) << "three working clients hold the address's share";
    EXPECT_TRUE(waitFor([&] { return log_.contains("< Refused a Client >"); }));
    for (TestClient *client : {first.get(), second.get(), third.get()})
        EXPECT_FALSE(client->closedByServer(50));
}

} // namespace
