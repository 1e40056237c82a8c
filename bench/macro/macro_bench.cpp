// The macro engine on the user-interface thread: a Clock macro runs every 100 ms, so a run that
// loops without end must still end within a small part of that.
#include "screen_model/macro/macro_engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class SilentHost final : public macro::MacroHost {
public:
    bool linkSends() const override { return false; }
    void send(std::span<const uint8_t>) override {}
    macro::LocalTime now() const override { return {}; }
};

macro::Instruction op(uint8_t code, uint16_t value1 = 0)
{
    macro::Instruction i;
    i.Op = code;
    i.Code1 = 0;
    i.Value1 = value1;
    return i;
}

// A full slot whose two jumps send each other back and forth across it: every jump looks for a
// label at the other end of the slot.
macro::MacroSlot jumpLoopAcrossAFullSlot()
{
    std::vector<macro::Instruction> slot(macro::kSlotCapacity, op(34));   // operations that do nothing
    slot.front() = op(macro::kLabelOp, 2);
    slot[1] = op(25, 1);
    slot[macro::kSlotCapacity - 2] = op(macro::kLabelOp, 1);
    slot.back() = op(25, 2);
    return slot;
}

void BM_EndlessJumpLoopInAFullSlot(benchmark::State &state)
{
    auto words = std::make_unique<registers::WordImage>();
    auto bits = std::make_unique<registers::BitImage>();
    SilentHost host;
    macro::MacroSlots slots;
    slots[1] = jumpLoopAcrossAFullSlot();
    for (auto _ : state) {
        macro::MacroContext context{*words, *bits, host, {}, 0};
        const macro::RunResult result = macro::RunMacro(slots, 1, context);
        benchmark::DoNotOptimize(result.executed);
        if (!result.budgetExhausted)
            state.SkipWithError("the loop ended before its budget");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * macro::kDefaultInstructionBudget);
}
BENCHMARK(BM_EndlessJumpLoopInAFullSlot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
