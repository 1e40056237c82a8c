// The run of a slot: the instruction loop, the dispatch on the operation code, jumps and calls.
#include "screen_model/macro/macro_engine.h"

#include "screen_model/macro/macro_run.h"

#include <algorithm>

namespace macro {

namespace {

bool endsMacro(uint8_t op) { return op == 28 || op == 29; }

// Sub-macro n (1..16) is slot n + 1; other numbers name no sub-macro.
std::optional<int> subMacroSlot(uint16_t value)
{
    const int n = value & 0xFF;
    if (n < 1 || n > 16)
        return std::nullopt;
    return n + 1;
}

} // namespace

RunResult MacroRun::run(int slot)
{
    initialRun_ = slot == kInitialSlot;
    started_ = c_.host.clock();
    if (slot >= 0 && slot < kMacroSlotCount)
        runSlot(slot, Level::Macro);
    return {executed_, exhausted_, bound_, framesSent_};
}

void MacroRun::runSlot(int slot, Level level)
{
    const MacroSlot &instructions = slots_[static_cast<size_t>(slot)];
    const auto count = static_cast<int32_t>(instructions.size());
    MacroPC = 0;
    while (MacroPC >= 0 && MacroPC < count) {
        if (!pay(1))
            return;
        ++executed_;
        const Instruction &i = instructions[static_cast<size_t>(MacroPC)];
        if (endsMacro(i.Op))
            return;
        execute(i, slot, level);
        if (exhausted_)
            return;
        ++MacroPC;
    }
}

void MacroRun::endRun(RunBound bound)
{
    budgetLeft_ = 0;
    exhausted_ = true;
    bound_ = bound;
}

bool MacroRun::pay(uint64_t instructions)
{
    if (exhausted_)
        return false;
    // A run without a loop ends by itself, after at most every instruction of its slot and of
    // each sub-macro it calls: only what a loop repeats is bounded.
    if (!looping_)
        return true;
    if (instructions > budgetLeft_) {
        endRun(RunBound::Work);
        return false;
    }
    budgetLeft_ -= static_cast<uint32_t>(instructions);
    chargedSinceCheck_ += static_cast<uint32_t>(instructions);
    if (chargedSinceCheck_ >= kInstructionsPerClockCheck) {
        chargedSinceCheck_ = 0;
        if (c_.host.clock() - started_ >= runTime_) {
            endRun(RunBound::Time);
            return false;
        }
    }
    return true;
}

bool MacroRun::payForWords(uint64_t words)
{
    // The clock is looked at sooner in a loop of heavy blocks than their cost alone would: their
    // words take longer than the instructions they are charged as.
    if (looping_)
        chargedSinceCheck_ += static_cast<uint32_t>(std::min<uint64_t>(words / kWordsPerClockUnit, kInstructionsPerClockCheck));
    wordsOwed_ += words;
    const uint64_t cost = wordsOwed_ / kWordsPerInstruction;
    wordsOwed_ %= kWordsPerInstruction;
    return pay(cost);
}

void MacroRun::sendFrame(std::span<const uint8_t> frame)
{
    if (!pay(kInstructionsPerFrame))
        return;
    c_.host.send(frame);
    ++framesSent_;
}

LocalTime MacroRun::now()
{
    pay(kInstructionsPerClockReading);
    return c_.host.now();
}

// The first label of that number in the slot; without one the slot ends. A jump back to the
// jump itself or before it makes a loop: from then on the run's work is bounded.
void MacroRun::jumpTo(int slot, uint16_t label)
{
    const auto target = static_cast<int32_t>(slots_[static_cast<size_t>(slot)].labelAt(label));
    if (target <= MacroPC)
        looping_ = true;
    MacroPC = target;
}

void MacroRun::compareAndJump(const Instruction &i, int slot)
{
    const bool w = wide(i);
    const uint32_t a = valueOf(i.Code1, i.Value1, w);
    const uint32_t b = valueOf(i.Code2, i.Value2, w);
    bool taken = false;
    switch (i.Op) {
    case 15: taken = a == b; break;
    case 16: taken = a != b; break;
    case 17: taken = a > b; break;
    case 18: taken = a >= b; break;
    case 19: taken = a < b; break;
    case 20: taken = a <= b; break;
    case 21: taken = (a & b) == 0; break;
    case 22: taken = (a & b) != 0; break;
    default: break;
    }
    if (taken)
        jumpTo(slot, i.Value3);
}

void MacroRun::execute(const Instruction &i, int slot, Level level)
{
    switch (i.Op) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        arithmetic(i);
        break;
    case 11: move(i); break;
    case 12: blockCopy(i); break;
    case 13: fill(i); break;
    case 14: text(i); break;
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
        compareAndJump(i, slot);
        break;
    case 23: case 24: bitJump(i, slot); break;
    case 25: jumpTo(slot, i.Value1); break;
    case 27:
        // A sub-macro calls no further: the depth of calls is one.
        if (level == Level::Macro) {
            if (const auto sub = subMacroSlot(i.Value1)) {
                const int32_t caller = MacroPC;
                runSlot(*sub, Level::SubMacro);
                MacroPC = caller;
            }
        }
        break;
    case 30: case 31: case 32: changeBit(i); break;
    case 33: tickCounter(i); break;
    case 35: sendBlock(i); break;
    case 36: takeFreeQueue(i); break;
    case 37: numberToText(i); break;
    case 38: dateText(i); break;
    case 39: timeText(i); break;
    case 43: c_.words.write(registers::kInternalArea, i.Value1, 0); break;
    case 44: moveFromLink2(i); break;
    case 45: floatToInteger(i); break;
    case 46: integerToFloat(i); break;
    case 47: blockCompare(i); break;
    case 48: moveToLink2(i); break;
    default:
        // 0, 26 (a label), 34, 40..42 and 49..255 do nothing.
        break;
    }
}

RunResult RunMacro(const MacroSlots &slots, int Slot, MacroContext &context, uint32_t budget,
                   std::chrono::microseconds runTime)
{
    context.words.write(registers::kInternalArea, kIndexDestination, 0);
    context.words.write(registers::kInternalArea, kIndexSource, 0);
    MacroRun run(slots, context, budget, runTime);
    return run.run(Slot);
}

} // namespace macro
