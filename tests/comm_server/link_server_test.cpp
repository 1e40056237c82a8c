#include "../platform/machine_root_fixture.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_thread.h"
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
        QObject::connect(&thread_.server(), &LinkServer::lastConnectionGone, &recorder_, [this] { ++gone_; });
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

TEST_F(LinkServerTest, OnlyTheLastConnectionsEndShutsDown)
{
    start();
    context_.link1Open = true;
    context_.header.with([](ServerHeader &h) { h.stored[2] = 12; });   // header byte 4: instruments in use
    auto first = std::make_unique<TestClient>(port_);
    auto second = std::make_unique<TestClient>(port_);
    ASSERT_TRUE(first->connected() && second->connected());
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 2; }));
    EXPECT_FALSE(thread_.closeIfIdle()) << "a connection keeps the server";

    first->close();
    ASSERT_TRUE(waitFor([&] { return thread_.server().connectionCount() == 1; }));
    settle();
    EXPECT_EQ(gone_, 0) << "another connection is still there";
    EXPECT_TRUE(recorder_.posted.empty());

    second->close();
    ASSERT_TRUE(waitFor([&] { return gone_ == 1; }));
    ASSERT_TRUE(waitFor([&] { return recorder_.posted.size() == 2; }));
    EXPECT_EQ(recorder_.count(WM_LINK1CLOSE), 1);
    EXPECT_EQ(recorder_.count(WM_LINK2CLOSE), 0) << "link 2 was not open";
    EXPECT_EQ(recorder_.count(WM_METERSCLOSE), 1);
    EXPECT_FALSE(context_.link1Open);

    EXPECT_TRUE(thread_.closeIfIdle());
    TestClient late(port_);
    EXPECT_FALSE(late.connected()) << "once idle and closed nobody gets in";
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
