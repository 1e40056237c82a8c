// What a client's frames cost the main window: a message the same as the one before it, still
// waiting, is merged into it; one reload waits at a time; and one client's turn posts no more than
// its share, however much it sent.
#include "platform/machine_root.h"
#include "session_fixture.h"

#include <thread>

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

class WindowPostsTest : public SessionTest {
protected:
    // Waits for the link-log line without handling the test thread's events, so that the window's
    // messages stay waiting, as they do while the window is busy.
    bool loggedWhileTheWindowWaits(const QString &line)
    {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < until;) {
            unhandledLog_ << thread_.server().takeLogLines();
            if (unhandledLog_.contains(line))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The frames, then a screen report that says they were all handled.
    void sendAndWait(TestClient &client, const std::vector<std::vector<uint8_t>> &frames)
    {
        std::vector<uint8_t> bytes;
        for (const auto &frame : frames)
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        const auto report = bytesOf(lf::encode(lf::MsgScreenReport{++reports_}));
        bytes.insert(bytes.end(), report.begin(), report.end());
        client.send(bytes);
        ASSERT_TRUE(loggedWhileTheWindowWaits(QStringLiteral("Page:%1").arg(reports_)));
    }
    static std::vector<uint8_t> bit(uint16_t address, uint16_t value)
    {
        return bytesOf(*lf::encode(lf::MsgBitBlock{0, address, {value}}));
    }
    static std::vector<uint8_t> messageId(uint16_t id) { return bytesOf(lf::encode(lf::MsgSendMessageID{3, id})); }
    // The window handles what waits for it.
    void windowCatchesUp() { settle(50); }
    std::vector<std::intptr_t> bitWrites() const
    {
        std::vector<std::intptr_t> writes;
        for (const Posted &p : recorder_.posted) {
            if (p.message == WM_BITWRITE)
                writes.push_back(p.lParam);
        }
        return writes;
    }

    QStringList unhandledLog_;
    uint16_t reports_ = 0;
};

std::intptr_t addressAndValue(int address, int value)
{
    return address + 65536 * static_cast<std::intptr_t>(value);
}

TEST_F(WindowPostsTest, AWriteTheSameAsTheOneWaitingIsMergedIntoIt)
{
    auto a = registeredClient();
    auto b = registeredClient();
    windowCatchesUp();

    // Fifty of the same bit write while the window handles nothing: one goes to the window.
    sendAndWait(*a, std::vector<std::vector<uint8_t>>(50, bit(9, 1)));
    windowCatchesUp();
    EXPECT_EQ(bitWrites(), (std::vector<std::intptr_t>{addressAndValue(9, 1)}));

    // Once the window has handled it, the same write goes again.
    sendAndWait(*a, {bit(9, 1)});
    windowCatchesUp();
    EXPECT_EQ(bitWrites().size(), 2U);

    // Another client's write in between keeps each, in order: merged, the bit would end at 0.
    recorder_.posted.clear();
    sendAndWait(*a, {bit(9, 1)});
    sendAndWait(*b, {bit(9, 0)});
    sendAndWait(*a, {bit(9, 1)});
    windowCatchesUp();
    EXPECT_EQ(bitWrites(), (std::vector<std::intptr_t>{addressAndValue(9, 1), addressAndValue(9, 0), addressAndValue(9, 1)}));

    // Writes that differ are each posted, however close together.
    recorder_.posted.clear();
    sendAndWait(*a, {bit(9, 1), bit(9, 0), bit(10, 0), bit(10, 0)});
    windowCatchesUp();
    EXPECT_EQ(bitWrites(), (std::vector<std::intptr_t>{addressAndValue(9, 1), addressAndValue(9, 0), addressAndValue(10, 0)}));
}

TEST_F(WindowPostsTest, OneReloadOfTheRetainedRegistersWaitsAtATime)
{
    auto a = registeredClient();
    auto b = registeredClient();
    sendAndWait(*a, std::vector<std::vector<uint8_t>>(20, messageId(0xFFFD)));
    sendAndWait(*b, {messageId(0xFFFD), messageId(0xFFFC), messageId(0xFFFD)});
    windowCatchesUp();
    EXPECT_EQ(recorder_.count(WM_RELOADDAT), 1);
    EXPECT_EQ(recorder_.count(WM_METERSCLEAR), 1) << "other messages are not held by the reload";

    context_.reloadPending = false;   // as the window does when it begins the reload
    sendAndWait(*b, {messageId(0xFFFD)});
    windowCatchesUp();
    EXPECT_EQ(recorder_.count(WM_RELOADDAT), 2) << "a reload asked for after the window began one is done";
}

// Clients that each sent a flood of writes at once: each turn of theirs posts no more than its
// share, so their messages reach the window in runs of that many at the most, not a flood each.
TEST_F(WindowPostsTest, AClientsTurnPostsNoMoreThanItsShareToTheWindow)
{
    constexpr int kWriters = 4;
    constexpr int kWritesEach = LinkServer::kWindowMessagesPerClient - 1;
    static_assert(kWritesEach > 2 * LinkServer::kWindowPostsPerTurn, "a flood each is longer than a turn's share");
    std::vector<std::unique_ptr<TestClient>> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(registeredClient());
    windowCatchesUp();
    recorder_.posted.clear();
    {
        HeldServer held(thread_.server());
        ASSERT_TRUE(held.held());
        for (int w = 0; w < kWriters; ++w) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < kWritesEach; ++i) {
                const auto frame = bit(static_cast<uint16_t>(1000 * w + i), 1);
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            }
            writers[static_cast<std::size_t>(w)]->send(bytes);
        }
    }
    ASSERT_TRUE(waitFor([&] { return bitWrites().size() == kWriters * kWritesEach; }, 20000)) << bitWrites().size();
    std::size_t longestRun = 0;
    std::size_t run = 0;
    std::intptr_t writerBefore = -1;
    for (const std::intptr_t write : bitWrites()) {
        const std::intptr_t writer = (write & 0xFFFF) / 1000;
        run = writer == writerBefore ? run + 1 : 1;
        writerBefore = writer;
        longestRun = std::max(longestRun, run);
    }
    // A slice of the bytes handed on at once may hold one frame past the share.
    EXPECT_LE(longestRun, static_cast<std::size_t>(LinkServer::kWindowPostsPerTurn + 1));
}

} // namespace
