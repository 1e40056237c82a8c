// Endless Clock macros with the link connected: whatever the loop does, a run ends after bounded
// work, sends a bounded number of frames and reads the clock a bounded number of times.
#include "tests/macro/macro_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace macro_test;
using namespace std::chrono_literals;

constexpr uint8_t kBitArea0 = 3;                         // bit code 3: bit area 0
constexpr uint8_t kWordBit3OfArea0 = kW0 | (3 << 4);     // bit 3 of a word of area 0

// label 1, the body, jump to label 1
std::vector<macro::Instruction> endless(std::vector<macro::Instruction> body)
{
    std::vector<macro::Instruction> slot{one(26, kConst, 1)};
    slot.insert(slot.end(), body.begin(), body.end());
    slot.push_back(one(25, kConst, 1));
    return slot;
}

struct LoopCase {
    const char *name;
    std::vector<macro::Instruction> body;
    uint32_t maxExecuted;   // the instructions a run may carry out at most
    uint32_t maxFrames;
    int maxTimeReadings;
};

TEST(MacroBudget, EndlessLoopsEndAfterBoundedWorkWithTheLinkConnected)
{
    const uint32_t budget = macro::kDefaultInstructionBudget;
    const uint32_t frames = budget / macro::kInstructionsPerFrame;
    const LoopCase cases[] = {
        // The label runs once; a jump goes on after it. 35 sends 200 words a frame: 2 instructions,
        // 200 words and a frame a pass.
        {"op 35 sending a block of 200 words", {two(35, 0, kW1, 100, kConst, 400)}, 2 * frames + 1, frames, 0},
        // 47 compares 50 words: 2 instructions and 50 words a pass, 1M / (2 + 50/64) passes.
        {"op 47 comparing 50 words", {three(47, 0, kConst, 100, kConst, 200, kConst, 50)}, 800'000, 0, 0},
        {"toggling a bit of the PLC's bit area", {one(32, kBitArea0, 7)}, 2 * frames + 1, frames, 0},
        {"toggling a bit of a PLC word", {one(32, kWordBit3OfArea0, 20)}, 2 * frames + 1, frames, 0},
        {"copying 10 PLC words that change every pass",
         {three(1, 0, kW1, 300, kW1, 300, kConst, 1), three(12, 0, kW0, 50, kW1, 300, kConst, 10)},
         3 * frames + 1, frames, 0},
        {"the date and the time", {one(38, kConst, 100), one(39, kConst, 120)},
         budget / macro::kInstructionsPerClockReading * 3 / 2, 0, static_cast<int>(budget / macro::kInstructionsPerClockReading)},
    };
    for (const LoopCase &c : cases) {
        Fixture f;
        f.macros[1] = endless(c.body);
        const macro::RunResult result = f.run(1);
        EXPECT_TRUE(result.budgetExhausted) << c.name;
        EXPECT_EQ(result.bound, macro::RunBound::Work) << c.name;
        EXPECT_LE(result.executed, c.maxExecuted) << c.name;
        EXPECT_LE(f.host.frames.size(), c.maxFrames) << c.name;
        EXPECT_EQ(f.host.frames.size(), result.framesSent) << c.name << ": a frame the budget refused is not sent";
        EXPECT_LE(f.host.timeReadings, c.maxTimeReadings) << c.name;
        if (c.maxFrames > 0) {
            EXPECT_GE(f.host.frames.size(), c.maxFrames * 9 / 10) << c.name << ": the frames still go out until the bound";
        }
    }
}

TEST(MacroBudget, ARunEndsByTimeWhenItsWorkIsCheapButSlow)
{
    Fixture f;
    f.macros[1] = endless({three(1, 0, kW1, 10, kW1, 10, kConst, 1)});
    f.host.clockStep = 5ms;   // each look at the clock finds 5 ms gone
    const macro::RunResult result = f.run(1);
    EXPECT_TRUE(result.budgetExhausted);
    EXPECT_EQ(result.bound, macro::RunBound::Time);
    // The start, then one look every 1000 instructions: the fourth look finds 20 ms gone.
    EXPECT_EQ(f.host.clockReadings, 5);
    EXPECT_LE(result.executed, 4 * macro::kInstructionsPerClockCheck + 2) << "and the label and add before the loop";

    // The next run starts its time afresh and, stopped in time, has all of its budget again.
    f.host.clockStep = 0ms;
    f.macros[1] = endless({three(1, 0, kW1, 11, kW1, 11, kConst, 1)});
    const macro::RunResult next = f.run(1, 30'000);
    EXPECT_EQ(next.bound, macro::RunBound::Work);
    EXPECT_EQ(next.executed, 3u + 30'000);

    // A run that ends by itself reports no bound.
    f.macros[1] = {three(1, 0, kW1, 12, kConst, 1, kConst, 1), none(28)};
    const macro::RunResult done = f.run(1);
    EXPECT_FALSE(done.budgetExhausted);
    EXPECT_EQ(done.bound, macro::RunBound::None);
    EXPECT_EQ(f.words->read(1, 12), 2);
}

// Blocks shorter than kWordsPerInstruction each cost nothing by themselves; their words add up.
TEST(MacroBudget, ShortBlocksPayForTheirWordsTogether)
{
    Fixture f;
    f.host.sends = false;
    f.macros[1] = endless({three(13, 0, kW1, 1000, kConst, 5, kConst, 32)});
    const macro::RunResult result = f.run(1, 30'000);
    EXPECT_EQ(result.bound, macro::RunBound::Work);
    // The label once, then the fill, half an instruction of words and the jump back: 30000 / 2.5
    // passes of two instructions each.
    EXPECT_NEAR(result.executed, 24'000, 3);
}

// Without a jump back a run is not bounded: an Initial macro of 16 sub-macros of 100 moves to PLC
// registers sends all of its 1,600 writes, and the largest run without a loop, 513 instructions
// calling 16 full sub-macros, reaches its end.
TEST(MacroBudget, RunsWithoutALoopReachTheirEnd)
{
    const auto moves = [](int count, uint16_t first) {
        std::vector<macro::Instruction> slot;
        for (int i = 0; i < count; ++i)
            slot.push_back(two(11, 0, kW0, static_cast<uint16_t>(first + i), kConst, static_cast<uint16_t>(i + 1)));
        return slot;
    };
    const struct {
        const char *name;
        int slot;
        int moves;      // in the slot itself, after its calls
        int subMoves;   // in each of the 16 sub-macros
        size_t frames;
    } cases[] = {
        {"Initial macro, 16 x 100 moves", 0, 0, 100, 1600},
        {"Clock macro of 497 moves and 16 calls of 513 moves", 1, 497, 513, 497 + 16 * 513},
    };
    for (const auto &c : cases) {
        Fixture f;
        std::vector<macro::Instruction> main;
        for (uint16_t sub = 1; sub <= 16; ++sub)
            main.push_back(one(27, kConst, sub));
        const auto own = moves(c.moves, 20000);
        main.insert(main.end(), own.begin(), own.end());
        f.macros[static_cast<size_t>(c.slot)] = main;
        for (size_t sub = 1; sub <= 16; ++sub)
            f.macros[sub + 1] = moves(c.subMoves, static_cast<uint16_t>(1000 * sub));
        const macro::RunResult result = f.run(c.slot);
        EXPECT_FALSE(result.budgetExhausted) << c.name;
        EXPECT_EQ(result.bound, macro::RunBound::None) << c.name;
        EXPECT_EQ(f.host.frames.size(), c.frames) << c.name;
        EXPECT_EQ(f.words->read(0, 16000 + 99), c.subMoves >= 100 ? 100 : 0) << c.name << ": the last sub-macro ran to its end";
    }
}

// Inside a loop the time bound holds whatever the loop does: with each look at the clock finding
// 1 ms gone, loops of sends, compares and moves end by time after about 20 looks, and a loop of
// heavy compares looks as often for its time as a loop of light instructions.
TEST(MacroBudget, LoopsEndAtTheTimeBound)
{
    const struct {
        const char *name;
        std::vector<macro::Instruction> body;
        uint32_t maxExecuted;
    } cases[] = {
        {"op 35 sending a block", {two(35, 0, kW1, 100, kConst, 400)}, 60},
        {"op 47 comparing 50 words", {three(47, 0, kConst, 100, kConst, 200, kConst, 50)}, 20 * 500},
        {"moving to a PLC register that changes", {three(1, 0, kW1, 300, kW1, 300, kConst, 1), two(11, 0, kW0, 50, kW1, 300)}, 70},
        {"a plain add", {three(1, 0, kW1, 10, kW1, 10, kConst, 1)}, 20 * 1000 + 10},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.macros[1] = endless(c.body);
        f.host.clockStep = 1ms;
        const macro::RunResult result = f.run(1);
        EXPECT_EQ(result.bound, macro::RunBound::Time) << c.name;
        EXPECT_LE(f.host.clockReadings, 22) << c.name;
        EXPECT_LE(result.executed, c.maxExecuted) << c.name;
    }
}

} // namespace
