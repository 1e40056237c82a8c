// The receiver thread copies blocks while the main thread reads and writes single registers: no
// data race (run it under ThreadSanitizer), and no block is ever seen interleaved with another.
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBlockWords = 255;   // the most the server sends in one frame
constexpr int kReads = 20000;

TEST(RegisterImagesAcrossThreads, BlocksStayWholeWhileSingleRegistersChange)
{
    auto words = std::make_unique<registers::WordImage>();
    auto bits = std::make_unique<registers::BitImage>();
    std::atomic<bool> stop{false};
    std::atomic<uint16_t> lastRound{0};

    std::thread receiver([&] {
        std::vector<uint16_t> block(kBlockWords);
        std::vector<uint8_t> bitBlock(kBlockWords);
        for (uint16_t round = 1; !stop; round = static_cast<uint16_t>(round % 30000 + 1)) {
            block.assign(kBlockWords, round);
            words->writeBlock(0, 100, block);
            bitBlock.assign(kBlockWords, static_cast<uint8_t>(round & 1));
            bits->writeBlock(0, 100, bitBlock);
            // A copy with a follow-up step, as the free-protocol queue needs.
            auto access = words->lockBlocks();
            access.writeBlock(1, 25001, std::span<const uint16_t>(block).first(3));
            access.write(1, 25000, static_cast<uint16_t>(round & 0xFF));
            lastRound = round;
        }
    });

    int torn = 0;
    std::vector<uint16_t> seen(kBlockWords);
    for (int i = 0; i < kReads; ++i) {
        // Single registers, no lock: inside the block the receiver writes, and beside it.
        const uint16_t value = words->read(0, 100 + kBlockWords / 2);
        EXPECT_LE(value, 30000);
        words->write(0, 99, static_cast<uint16_t>(value + 1));
        words->write(1, 8001, value);
        EXPECT_LE(bits->read(0, 150), 1);
        // A block read takes the lock, so it never sees two blocks mixed.
        words->readBlock(0, 100, seen);
        for (const uint16_t v : seen)
            torn += v != seen.front();
    }
    stop = true;
    receiver.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(words->read(0, 100), lastRound.load());
    EXPECT_EQ(words->read(1, 25000), lastRound & 0xFF);
}

// The receiver writes while the main thread reads: whatever a reader read after taking a
// generation, a cell the stamps call unchanged since still holds it once every write is done.
TEST(RegisterImagesAcrossThreads, ACellCalledUnchangedHoldsWhatTheReaderRead)
{
    auto words = std::make_unique<registers::WordImage>();
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> go{false};
        std::thread receiver([&] {
            while (!go) {
            }
            for (int i = 0; i < 1 + round % 17; ++i) {
                const uint16_t block[] = {static_cast<uint16_t>(round * 31 + i)};
                if (i % 2 == 0)
                    words->writeBlock(0, 40, block);
                else
                    words->write(0, 40, block[0]);
            }
        });
        go = true;
        uint64_t generation = words->generation();
        uint16_t value = words->read(0, 40);
        for (int i = 0; i < round % 5; ++i) {
            generation = words->generation();
            value = words->read(0, 40);
        }
        receiver.join();
        words->generation();
        if (!words->changedSince(0, 40, 1, generation)) {
            EXPECT_EQ(words->read(0, 40), value) << "round " << round;
        }
    }
}

} // namespace
