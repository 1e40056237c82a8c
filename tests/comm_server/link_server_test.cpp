#include "../platform/machine_root_fixture.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_thread.h"
#include "download_client.h"
#include "server_fixture.h"

namespace {

using namespace merlo;
using namespace server_test;

class LinkServerTest : public MachineRootTest {
protected:
    void SetUp() override
    {
        MachineRootTest::SetUp();
        context_.mainWindow = &recorder_;
        QObject::connect(&thread_.server(), &LinkServer::logLinesReady, &recorder_, [this] { log_ << thread_.server().takeLogLines(); });
        QObject::connect(&thread_.server(), &LinkServer::lastClientGone, &recorder_, [this] { ++gone_; });
    }
    // A client that has downloaded the (empty) project.
    std::unique_ptr<TestClient> registered()
    {
        auto client = std::make_unique<TestClient>(port_);
        EXPECT_TRUE(client->connected());
        const DownloadResult download = downloadProject(*client);
        EXPECT_TRUE(download.done) << download.fault.toStdString();
        return client;
    }
    void start()
    {
        ASSERT_TRUE(thread_.start());
        port_ = thread_.server().serverPort();
        ASSERT_NE(port_, 0);
    }

    MessageRecorder recorder_;
    ServerContext context_;
    ServerThread thread_{context_, 0};
    quint16 port_ = 0;
    QStringList log_;
    int gone_ = 0;
};

TEST_F(LinkServerTest, OnlyTheLastClientsEndShutsDown)
{
    start();
    context_.link1Open = true;
    context_.header.with([](ServerHeader &h) { h.stored[2] = 12; });   // header byte 4: instruments in use
    auto first = registered();
    auto second = registered();
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 2; }));
    EXPECT_FALSE(thread_.closeIfIdle()) << "a client keeps the server";

    first->close();
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 1; }));
    settle();
    EXPECT_EQ(gone_, 0) << "another client is still there";
    EXPECT_EQ(recorder_.count(WM_LINK1CLOSE), 0);

    second->close();
    ASSERT_TRUE(waitFor([&] { return gone_ == 1; }));
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_LINK1CLOSE) == 1 && recorder_.count(WM_METERSCLOSE) == 1; }));
    EXPECT_EQ(recorder_.count(WM_LINK2CLOSE), 0) << "link 2 was not open";
    EXPECT_FALSE(context_.link1Open);

    EXPECT_TRUE(thread_.closeIfIdle());
    TestClient late(port_);
    EXPECT_FALSE(late.connected()) << "once idle and closed nobody gets in";
}

// Connections that never register keep the server no longer than the last client: they are closed
// with it, and one that connects again and again cannot put off the end nor keep the server.
TEST_F(LinkServerTest, StrangersGoWithTheLastClient)
{
    thread_.server().setStrangerGrace(std::chrono::milliseconds(0));
    start();
    context_.link1Open = true;
    auto client = registered();
    auto stranger = std::make_unique<TestClient>(port_);
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 2; }));

    client->close();
    ASSERT_TRUE(waitFor([&] { return gone_ == 1; })) << "a stranger does not keep the server";
    EXPECT_TRUE(waitFor([&] { return recorder_.count(WM_LINK1CLOSE) == 1; }));
    EXPECT_TRUE(stranger->closedByServer()) << "strangers are closed with the last client";
    EXPECT_TRUE(std::ranges::any_of(log_, [](const QString &l) { return l.startsWith("Drop from 127.0.0.1: no client is left"); }));

    // A stranger that comes back within the second, and again after its close.
    for (int i = 0; i < 3; ++i) {
        auto again = std::make_unique<TestClient>(port_);
        ASSERT_TRUE(again->connected());
        ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 1; }));
        again->close();
        ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 0; }));
    }
    auto lingering = std::make_unique<TestClient>(port_);
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 1; }));
    settle();
    EXPECT_EQ(gone_, 1) << "the shut-down steps ran once; a stranger's end does not start them again";
    EXPECT_TRUE(thread_.closeIfIdle()) << "a stranger does not keep the server";
    EXPECT_TRUE(lingering->closedByServer());
}

// Before any client came, the last connection's end shuts the server down, as it always did; a
// client that registers within the second keeps it, and its own end starts the steps again.
TEST_F(LinkServerTest, AStrangerBeforeAnyClientAndAClientWithinTheSecond)
{
    start();
    {
        TestClient early(port_);
        ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 1; }));
        early.close();
    }
    ASSERT_TRUE(waitFor([&] { return gone_ == 1; }));
    auto client = registered();
    EXPECT_FALSE(thread_.closeIfIdle()) << "a client that came within the second keeps the server";
    client->close();
    EXPECT_TRUE(waitFor([&] { return gone_ == 2; })) << "its end starts the shut-down steps again";
}

// A connection that came just before the last client left may be a client whose start code is
// on its way: it is left open, and once registered it keeps the server.
TEST_F(LinkServerTest, AConnectionMadeJustBeforeTheLastClientLeftMayStillRegister)
{
    thread_.server().setStrangerGrace(std::chrono::minutes(1));
    start();
    auto leaving = registered();
    TestClient coming(port_);
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 2; }));
    leaving->close();
    ASSERT_TRUE(waitFor([&] { return gone_ == 1; }));
    EXPECT_FALSE(coming.closedByServer(200));
    const DownloadResult download = downloadProject(coming);
    EXPECT_TRUE(download.done) << download.fault.toStdString();
    EXPECT_FALSE(thread_.closeIfIdle()) << "the client that registered keeps the server";
}

TEST_F(LinkServerTest, RefusedPeerIsLoggedAndDoesNotCount)
{
    thread_.server().setPeerCheck([](const QHostAddress &) { return false; });
    start();
    TestClient client(port_);
    ASSERT_TRUE(client.connected()) << "the connection is taken, then closed";
    EXPECT_TRUE(client.closedByServer());
    ASSERT_TRUE(waitFor([&] { return log_.size() >= 3; }));
    EXPECT_EQ(log_, (QStringList{"", "< Refused a Client >", "IP Address: 127.0.0.1"}));
    EXPECT_EQ(thread_.server().connectionCount(), 0);
    settle();
    EXPECT_EQ(gone_, 0) << "a refused peer is no client whose end shuts the server down";
}

TEST_F(LinkServerTest, PortInUseFailsTheStart)
{
    start();
    ServerThread second(context_, port_);
    EXPECT_FALSE(second.start());
}

} // namespace
