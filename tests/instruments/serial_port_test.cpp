/*
 * Tests two parts of the serial port without a device: the buffer that collects received text and
 * the loop that writes within a time-out. ReceivedText gets chunks of known bytes, and the test
 * checks how much stays and where the last chunk begins. writeWithin runs against ScriptedQueue,
 * which supplies both the free room and the clock, so the time-out cases take no real time and
 * give the same result on each run.
 */
#include "comm_server/serial_port/output_wait.h"
#include "comm_server/serial_port/received_text.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace merlo;
using std::chrono::milliseconds;

// The values count up from first and wrap after 255, so a chunk longer than 256 bytes repeats
// itself.
std::vector<uint8_t> bytesOf(std::size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(ReceivedText, ChunksThatWouldPassTheBufferReplaceWhatWasCollected)
{
    struct Case {
        const char *name;
        std::vector<std::size_t> chunks;
        std::size_t length;       // what stays
        std::size_t lastChunkAt;  // where the last chunk's first byte ends up
    };
    // Appending keeps the old text only while the total stays below 1024: 1000 + 23 is kept, 1000
    // + 24 drops the first 1000. A single read may fill all 1024 bytes, and of 3000 bytes the last
    // 1024 remain.
    const Case cases[] = {
        {"small chunks pile up", {10, 20, 30}, 60, 30},
        {"600 and then 500: only the 500 stay", {600, 500}, 500, 0},
        {"filling to 1023 keeps all", {1000, 23}, 1023, 1000},
        {"one byte past 1023 replaces", {1000, 24}, 24, 0},
        {"a whole buffer in one read fits", {1024}, 1024, 0},
        {"a read larger than the buffer keeps its newest bytes", {3000}, 1024, 0},
        {"an empty read changes nothing", {100, 0}, 100, 0},
    };
    for (const Case &c : cases) {
        ReceivedText text;
        uint8_t first = 1;
        std::vector<uint8_t> last;
        for (std::size_t size : c.chunks) {
            last = bytesOf(size, first);
            text.append(last);
            // Shifting the start value by 7 keeps the next chunk from looking like the one before
            // it.
            first = static_cast<uint8_t>(first + 7);
        }
        EXPECT_EQ(text.length(), c.length) << c.name;
        if (!last.empty()) {
            const std::size_t kept = std::min(last.size(), ReceivedText::kCapacity);
            const std::string tail(last.end() - static_cast<std::ptrdiff_t>(kept), last.end());
            EXPECT_EQ(text.text().substr(c.lastChunkAt), tail) << c.name;
        }
    }
}

// An output queue whose room and clock follow a script: room[i] is what the i-th look finds.
class ScriptedQueue : public OutputQueue {
public:
    std::vector<int64_t> rooms;
    int64_t refuseAfter = -1;   // the driver refuses writes once this many bytes went out
    std::string written;
    milliseconds clock{0};

    // When the script runs out, its last entry repeats, so {4, 0} means four bytes of room and
    // then none for good. rooms must hold at least one entry.
    int64_t room() override { return looks_ < rooms.size() ? rooms[looks_++] : rooms.back(); }
    int64_t write(std::span<const uint8_t> bytes) override
    {
        if (refuseAfter >= 0 && static_cast<int64_t>(written.size()) >= refuseAfter)
            return 0;
        written.append(bytes.begin(), bytes.end());
        return static_cast<int64_t>(bytes.size());
    }
    // Waiting only moves the scripted clock on, by the full time asked for.
    void waitForRoom(milliseconds most) override { clock += most; }
    milliseconds now() override { return clock; }

private:
    std::size_t looks_ = 0;
};

TEST(WriteWithin, WritesWhatTheRoomAllowsAndGivesUpOnlyAfterTheTimeout)
{
    struct Case {
        const char *name;
        std::vector<int64_t> rooms;
        int64_t refuseAfter;
        int64_t result;
        std::size_t written;
        milliseconds waited;   // at least
    };
    // The result is the byte count when all ten went out, the negative count when the write
    // stopped part way, and 0 when nothing went. With {4, 0} four bytes go out, the clock runs to
    // the 50 ms limit and the result is -4. A refused write ends at once, without waiting.
    const Case cases[] = {
        {"room for everything", {512}, -1, 10, 10, milliseconds(0)},
        {"room in small pieces", {4, 3, 3}, -1, 10, 10, milliseconds(0)},
        {"room comes back before the time-out", {4, 0, 0, 0, 0, 0, 6}, -1, 10, 10, milliseconds(5)},
        {"no room past the time-out after four bytes", {4, 0}, -1, -4, 4, milliseconds(50)},
        {"no room at all", {0}, -1, 0, 0, milliseconds(50)},
        {"a refused write is a failure, not a huge count", {512}, 0, 0, 0, milliseconds(0)},
        {"refused after three bytes", {3, 512}, 3, -3, 3, milliseconds(0)},
    };
    for (const Case &c : cases) {
        ScriptedQueue queue;
        queue.rooms = c.rooms;
        queue.refuseAfter = c.refuseAfter;
        const auto data = bytesOf(10, 'a');
        EXPECT_EQ(writeWithin(queue, data, milliseconds(50)), c.result) << c.name;
        EXPECT_EQ(queue.written, std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.written))) << c.name;
        EXPECT_GE(queue.clock, c.waited) << c.name;
        EXPECT_LE(queue.clock, milliseconds(52)) << c.name << ": the wait is bounded by the time-out";
    }
}

} // namespace
