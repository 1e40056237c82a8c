// The 500 ms watch over a running link: silence is shown, never acted on; a closed link is.
#include "link_fixture.h"

namespace {

using namespace link_testing;

// The tests connect the client to a TestLinkServer, move the watch on with ticks(), and read what
// the user would see from window_ and events_. Silence is counted in ticks, not measured by a
// clock: 30 ticks of 500 ms make the fifteen seconds, and the 31st shows the interruption. What
// the server sends or closes takes effect with a delay, so a test waits for it with waitUntil
// before it goes on.
class LinkActivity : public LinkTest {};

TEST_F(LinkActivity, FifteenSecondsOfSilenceShowTheLinkInterruptedAndFramesRestoreIt)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(download(server));
    ticks(1);
    EXPECT_EQ(window_.status, QStringLiteral(" Connection..."));
    // The count is taken after the first tick, so the 28 ticks that follow must add exactly 28
    // toggles, one per tick.
    const int togglesBefore = window_.iconToggles;
    ticks(28);
    EXPECT_EQ(window_.iconToggles, togglesBefore + 28) << "the link icon blinks while frames came lately";
    EXPECT_EQ(window_.status, QStringLiteral(" Connection..."));
    ticks(1);
    EXPECT_EQ(window_.status, QStringLiteral(" Connection...")) << "the 30th tick still counts down";
    EXPECT_FALSE(events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Interrupt!")));
    EXPECT_EQ(window_.valuesLive, true);
    // This is tick 1 + 28 + 1 + 1 = 31, the first on which status, event and live flag all change
    // together.
    ticks(1);
    EXPECT_EQ(window_.status, QStringLiteral(" Disconnect..."));
    EXPECT_TRUE(events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Interrupt!")));
    EXPECT_EQ(window_.valuesLive, false) << "the values shown are no longer live";
    EXPECT_TRUE(window_.plcSilent) << "the server's link is open: what went silent is the PLC link behind it";
    // Twenty more silent ticks must not repeat the event: it belongs to the change from live to
    // silent, not to each silent tick.
    ticks(20);
    EXPECT_TRUE(client_->connected()) << "shown, not closed";
    EXPECT_EQ(events_.all().count(QStringLiteral("Host[ 127.0.0.1 ]Interrupt!")), 1);
    EXPECT_FALSE(server.clientClosed(100ms));

    ASSERT_TRUE(server.send(registerBlock(0, 9, {9})));
    // The value has to reach the word store before the next tick, or that tick could still find
    // the link silent and the recovery checks would fail.
    ASSERT_TRUE(waitUntil([&] { return words_->read(0, 9) == 9; }));
    ticks(1);
    EXPECT_EQ(window_.status, QStringLiteral(" Connection..."));
    EXPECT_TRUE(events_.contains(QStringLiteral("Host [127.0.0.1 Recovery!")));
    EXPECT_EQ(window_.valuesLive, true);
    EXPECT_FALSE(window_.plcSilent);
}

// Two states exclude each other here: plcSilent means the server is still linked but no frames
// come, linkDown means the server itself is gone. Losing the server clears the first and sets the
// second.
TEST_F(LinkActivity, AServerThatGoesAfterThePlcWentSilentIsShownAsTheServersLoss)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(download(server));
    ticks(31);
    ASSERT_TRUE(window_.plcSilent);
    EXPECT_FALSE(window_.linkDown);
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return window_.linkDown; }));
    EXPECT_FALSE(window_.plcSilent) << "the server's loss keeps its own text";
    EXPECT_EQ(window_.valuesLive, false);
    // Forty ticks are more than the 31 that mark an open link as silent, so a watch that kept
    // counting on a closed link would set plcSilent again.
    ticks(40);
    EXPECT_FALSE(window_.plcSilent) << "a closed link is never taken for a silent PLC";
}

TEST_F(LinkActivity, InChineseTheSameWatchSpeaksChinese)
{
    // The language is set before connecting, so both the interruption and the recovery are
    // produced in Chinese.
    window_.chinese = true;
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(download(server));
    ticks(31);
    EXPECT_EQ(window_.status, QStringLiteral(" 断线中。。。"));
    EXPECT_TRUE(events_.contains(QStringLiteral("主机[ 127.0.0.1 ]中断！")));
    ASSERT_TRUE(server.send(registerBlock(0, 9, {9})));
    ASSERT_TRUE(waitUntil([&] { return words_->read(0, 9) == 9; }));
    ticks(1);
    EXPECT_EQ(window_.status, QStringLiteral(" 连接中。。。"));
    EXPECT_TRUE(events_.contains(QStringLiteral("主机[ 127.0.0.1 ]恢复！")));
}

TEST_F(LinkActivity, ProgressIsNotOverwrittenWhileAFileArrives)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const Bytes file = patternedBytes(3000);
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{3000, "GUI.7z"})));
    ASSERT_EQ(server.nextChunkRequest(), 2048);
    // Only the first 2048 of 3000 bytes are sent. The client then asks for the remaining 952,
    // which never come, so the transfer stays open during the 40 ticks below.
    ASSERT_TRUE(server.send(std::span(file).first(2048)));
    ASSERT_EQ(server.nextChunkRequest(), 952);
    ASSERT_TRUE(waitUntil([&] { return window_.status == QStringLiteral(" 当前传输位置2048/大小3000"); }));
    ticks(40);
    EXPECT_EQ(window_.status, QStringLiteral(" 当前传输位置2048/大小3000"));
    EXPECT_FALSE(events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Interrupt!")));
}

// The progress is told sparingly, but a file's first chunk always: a transfer that stalls right
// after it shows that file's position, not the end of the file before it.
TEST_F(LinkActivity, TheNextFilesFirstChunkIsShownAtOnce)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    // The first file runs to its end, so the status reads 5000/5000. That is the stale text that
    // would stay on show if the next file's first chunk were not reported.
    ASSERT_TRUE(server.serveFile("Link1.Dat", patternedBytes(5000)));
    ASSERT_TRUE(waitUntil([&] { return window_.status == QStringLiteral(" 当前传输位置5000/大小5000"); }));
    const Bytes file = patternedBytes(3000);
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{3000, "GUI.7z"})));
    ASSERT_EQ(server.nextChunkRequest(), 2048);
    ASSERT_TRUE(server.send(std::span(file).first(2048)));
    ASSERT_EQ(server.nextChunkRequest(), 952);
    EXPECT_TRUE(waitUntil([&] { return window_.status == QStringLiteral(" 当前传输位置2048/大小3000"); }))
        << window_.status.toStdString();
}

TEST_F(LinkActivity, TheServerClosingTheLinkIsReportedOnce)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(download(server));
    server.closeClient();
    // The exclamation mark here is the full-width one, and the match is exact. The event for
    // pressing Connect while connected, checked in LinkLamp, ends in a plain ASCII mark.
    ASSERT_TRUE(waitUntil([&] { return events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Disconnect！")); }));
    EXPECT_FALSE(client_->connected());
    // The receiver has to be idle before the late SendFrame below, so that a second event could
    // only come from that send or from the ticks, not from the close still being handled.
    ASSERT_TRUE(waitUntil([&] { return receiverIdle_.load(); }));
    client_->SendFrame(registerBlock(0, 1, {1}));
    ticks(2);
    EXPECT_EQ(events_.all().count(QStringLiteral("Host[ 127.0.0.1 ]Disconnect！")), 1);
}

} // namespace

namespace {

using namespace link_testing;

// The lamp follows linkDown, and these checks cover two ways for it to go dark: the server
// closing, and the user pressing Connect on a running link.
class LinkLamp : public LinkTest {};

TEST_F(LinkLamp, EveryWayTheLinkEndsShowsOnTheLampAndTheStatus)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(download(server));
    ticks(1);
    EXPECT_FALSE(window_.linkDown);
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return window_.linkDown; }));
    EXPECT_EQ(window_.status, QStringLiteral("The host [127.0.0.1 ] Disconnect!"));
    EXPECT_EQ(window_.valuesLive, false) << "the values shown are the last ones read";
    EXPECT_FALSE(window_.plcSilent);
    // Ticks alone must not relight the lamp; that takes a new connection with frames on it, as the
    // second half shows.
    ticks(40);
    EXPECT_TRUE(window_.linkDown) << "no frames come, so the lamp stays off";
    EXPECT_EQ(window_.valuesLive, false);

    // A press of Connect while connected says so too, and the next frames light the lamp again.
    TestLinkServer next;
    ASSERT_NO_FATAL_FAILURE(connect(next));
    ASSERT_NO_FATAL_FAILURE(download(next));
    ticks(1);
    EXPECT_FALSE(window_.linkDown);
    // The lamp is checked straight after this call, without waitUntil, so linkDown must already be
    // set when GoToNewClick returns.
    client_->GoToNewClick(clientRequest(next.port()));
    EXPECT_TRUE(window_.linkDown) << "no frame has come on the new link yet";
    EXPECT_TRUE(events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Disconnect!")));
}

TEST(ServerArguments, MerloServerIsStartedOnThePortTheLinkWillUse)
{
    link_client::ConnectRequest request;
    request.mode = link_client::LinkMode::Panel;
    EXPECT_EQ(link_client::serverArguments(request), QStringList{"--from-orvex"}) << "its own default port needs no argument";
    request.panelPort = 41234;
    // The list stands in parentheses because the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(link_client::serverArguments(request), (QStringList{"--from-orvex", "--port", "41234"}));
}

} // namespace
