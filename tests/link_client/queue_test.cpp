// The send path: frames written at once, held back during a transfer and released one per tick,
// never out of order.
#include "link_fixture.h"

#include "shell/link_client/send_queue.h"

namespace {

using namespace link_testing;
using link_client::SendQueue;

Bytes write(uint16_t value) { return registerBlock(0, 100, {value}); }

link_frames::FromClient block(uint16_t value) { return link_frames::MsgRegisterBlock{0, 100, {value}}; }

std::vector<uint8_t> bytesOf(std::span<const uint8_t> entry) { return {entry.begin(), entry.end()}; }

TEST(SendQueueEntries, TwelveFramesKeepTheFirstEightAndTheLastInEntryNine)
{
    SendQueue queue;
    for (uint16_t i = 1; i <= 12; ++i)
        ASSERT_TRUE(queue.push(write(i)));
    for (int entry = 1; entry <= 8; ++entry)
        EXPECT_EQ(bytesOf(queue.entry(entry)), write(static_cast<uint16_t>(entry))) << entry;
    EXPECT_EQ(bytesOf(queue.entry(9)), write(12));
    for (uint16_t expected : {1, 2, 3, 4, 5, 6, 7, 8, 12})
        EXPECT_EQ(bytesOf(queue.takeNext()), write(expected));
    EXPECT_TRUE(queue.takeNext().empty());
    EXPECT_EQ(queue.queued(), 0);
    EXPECT_EQ(queue.sent(), 0);
}

TEST(SendQueueEntries, EntriesAlreadyWrittenMakeRoomBeforeAnythingIsOverwritten)
{
    SendQueue queue;
    for (uint16_t i = 1; i <= 9; ++i)
        queue.push(write(i));
    for (int i = 0; i < 9; ++i)
        queue.takeNext();
    ASSERT_TRUE(queue.push(write(50)));
    EXPECT_EQ(queue.waiting(), 1) << "all nine had left: the new frame must not overwrite a written entry";
    EXPECT_EQ(bytesOf(queue.takeNext()), write(50));

    SendQueue partly;
    for (uint16_t i = 1; i <= 9; ++i)
        partly.push(write(i));
    partly.takeNext();
    partly.takeNext();
    partly.push(write(10));
    partly.push(write(11));
    partly.push(write(12));
    for (uint16_t expected : {3, 4, 5, 6, 7, 8, 9, 10, 12})
        EXPECT_EQ(bytesOf(partly.takeNext()), write(expected));
}

TEST(SendQueueEntries, AFrameLongerThanAnEntryIsRefusedAndChangesNothing)
{
    SendQueue queue;
    queue.push(write(1));
    EXPECT_FALSE(queue.push(Bytes(SendQueue::kEntryBytes + 1, 0)));
    EXPECT_TRUE(queue.push(Bytes(SendQueue::kEntryBytes, 0)));
    EXPECT_EQ(queue.waiting(), 2);
}

class SendPath : public LinkTest {
protected:
    // Starts a file transfer and leaves it waiting for its second chunk request.
    void startTransfer(TestLinkServer &server)
    {
        ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{file_.size(), "GUI.7z"})));
        ASSERT_EQ(server.nextChunkRequest(), 2048);
        ASSERT_TRUE(client_->state().fileTransferActive);
    }
    void finishTransfer(TestLinkServer &server)
    {
        ASSERT_TRUE(server.send(std::span(file_).first(2048)));
        ASSERT_TRUE(server.serveFrom(file_, 2048));
        ASSERT_TRUE(waitUntil([&] { return !client_->state().fileTransferActive; }));
    }
    // Ticks once and returns the frame that left, if any.
    std::optional<link_frames::FromClient> tickOut(TestLinkServer &server)
    {
        ticks(1);
        return server.nextFrame(1s);
    }

    Bytes file_ = patternedBytes(3000);
};

TEST_F(SendPath, TwelveWritesDuringATransferLeaveOnePerTickAfterIt)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(startTransfer(server));
    for (uint16_t i = 1; i <= 12; ++i)
        client_->SendFrame(write(i));
    ticks(3);
    EXPECT_EQ(client_->queue().waiting(), 9) << "nothing leaves while the transfer runs";
    ASSERT_NO_FATAL_FAILURE(finishTransfer(server));
    EXPECT_TRUE(server.others().empty()) << "no write went out during the transfer";
    for (uint16_t expected : {1, 2, 3, 4, 5, 6, 7, 8, 12}) {
        EXPECT_FALSE(server.nextFrame(50ms)) << "one frame per tick, not more";
        EXPECT_EQ(tickOut(server), block(expected)) << expected;
    }
    EXPECT_FALSE(tickOut(server));
    EXPECT_EQ(client_->queue().queued(), 0);
    // Writes 9, 10 and 11 were each overwritten in entry 9: the operator reads which register.
    EXPECT_EQ(events_.all().filter(QStringLiteral("the write of word area 0 address 100 was not sent")).size(), 3)
        << events_.all().join('\n').toStdString();
}

TEST_F(SendPath, AWriteWhileQueuedFramesWaitGoesBehindThem)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(startTransfer(server));
    for (uint16_t i = 1; i <= 3; ++i)
        client_->SendFrame(write(i));
    ASSERT_NO_FATAL_FAILURE(finishTransfer(server));
    EXPECT_EQ(tickOut(server), block(1));
    client_->SendFrame(write(4));
    EXPECT_FALSE(server.nextFrame(100ms)) << "not ahead of 2 and 3";
    for (uint16_t expected : {2, 3, 4})
        EXPECT_EQ(tickOut(server), block(expected));
    client_->SendFrame(write(5));
    EXPECT_EQ(server.nextFrame(), block(5)) << "with nothing waiting a write goes at once";
}

TEST_F(SendPath, OutsideATransferAFullQueueLetsItsOldestGoRatherThanOverwrite)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_NO_FATAL_FAILURE(startTransfer(server));
    for (uint16_t i = 1; i <= 9; ++i)
        client_->SendFrame(write(i));
    ASSERT_NO_FATAL_FAILURE(finishTransfer(server));
    client_->SendFrame(write(10));
    EXPECT_EQ(server.nextFrame(), block(1));
    for (uint16_t expected = 2; expected <= 10; ++expected)
        EXPECT_EQ(tickOut(server), block(expected));
}

TEST_F(SendPath, FramesTooLongForTheirPathAreRefusedWithAnEvent)
{
    TestLinkServer server;
    client_->SendFrame(write(1));
    EXPECT_TRUE(events_.all().isEmpty()) << "without a link a frame goes nowhere, quietly";
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const auto memo = [](size_t length) {
        return link_frames::encode(link_frames::MsgMemoText{1, std::string(length, 'a')}).value();
    };
    client_->SendFrame(memo(link_client::kSendBufferBytes - 8 + 1));
    EXPECT_TRUE(events_.contains(QStringLiteral("Frame too long (10005 bytes), not sent!")));
    client_->SendFrame(memo(7000));
    const auto direct = server.nextFrame();
    ASSERT_TRUE(direct);
    EXPECT_EQ(std::get<link_frames::MsgMemoText>(*direct).text.size(), 7000u) << "fits the direct path";
    ASSERT_NO_FATAL_FAILURE(startTransfer(server));
    client_->SendFrame(memo(7000));
    EXPECT_EQ(client_->queue().waiting(), 0);
    EXPECT_TRUE(events_.contains(QStringLiteral("Frame too long to wait for the transfer (7008 bytes), not sent!")));
}

} // namespace
