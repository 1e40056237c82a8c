// One run of a macro slot: the engine's state while it runs and one method per operation.
// Internal to the engine.
#pragma once

#include "screen_model/macro/macro_engine.h"
#include "shell/registers/system_registers.h"

#include <optional>
#include <string_view>

namespace macro {

inline constexpr int kPlcArea = 0;          // word and bit area 0: PLC link 1
inline constexpr int kLink2FirstArea = 8;
inline constexpr int kIndexDestination = 8244;   // the index registers of operation 12
inline constexpr int kIndexSource = 8245;

// A bit operand: bit `bit` of a word, or a bit of a bit area.
struct BitOperand {
    bool inWord = false;
    int area = 0;
    int index = 0;     // word address, or the bit's index in its bit area
    int bit = 0;       // in the word
};

class MacroRun {
public:
    MacroRun(const MacroSlots &slots, MacroContext &context, uint32_t budget, std::chrono::microseconds runTime)
        : slots_(slots), c_(context), budgetLeft_(budget), runTime_(runTime)
    {
    }

    RunResult run(int slot);

private:
    // The Initial macro sets the PLC up after a load. The image it compares with holds the
    // retained registers then, not what the PLC holds, so its writes go out even where the image
    // already shows the value: otherwise the PLC would never get it.
    static constexpr int kInitialSlot = 0;
    bool unchanged(bool same) const { return same && !initialRun_; }

    enum class Level : uint8_t { Macro, SubMacro };

    void runSlot(int slot, Level level);
    // Take a cost from the budget; false, and the run ends, when the budget cannot pay for it.
    // Words are counted across instructions, so that many short blocks pay as one long one.
    bool pay(uint64_t instructions);
    bool payForWords(uint64_t words);
    void endRun(RunBound bound);
    // Charged before the frame goes out: a run past its bound sends nothing more.
    void sendFrame(std::span<const uint8_t> frame);
    LocalTime now();
    void execute(const Instruction &i, int slot, Level level);
    void jumpTo(int slot, uint16_t label);

    // Operands (macro_operands.cpp).
    static bool wide(const Instruction &i) { return (i.OpFlags & 1) != 0; }
    uint32_t valueOf(uint8_t code, uint16_t value, bool wide32) const;
    uint32_t areaValue(int area, int address, bool wide32) const;
    // Writes A; with Changed::Only nothing is written when the register holds the value already.
    // Returns true when the register changed.
    enum class Changed : uint8_t { Always, Only };
    bool writeArea(int area, int address, uint32_t value, bool wide32, Changed mode);
    void sendWords(int frameArea, int address, std::span<const uint16_t> words);
    void sendRegister(int area, int address, bool wide32);
    std::optional<BitOperand> bitOperand(uint8_t code, uint16_t value) const;
    bool readBit(const BitOperand &bit) const;
    void writeText(int area, int address, std::string_view text, uint8_t maxLength);

    // Operations (macro_arithmetic.cpp, macro_blocks.cpp, macro_bits.cpp).
    void arithmetic(const Instruction &i);
    void move(const Instruction &i);
    void moveFromLink2(const Instruction &i);
    void moveToLink2(const Instruction &i);
    void floatToInteger(const Instruction &i);
    void integerToFloat(const Instruction &i);
    void blockCopy(const Instruction &i);
    void fill(const Instruction &i);
    void text(const Instruction &i);
    void sendBlock(const Instruction &i);
    void takeFreeQueue(const Instruction &i);
    void numberToText(const Instruction &i);
    void dateText(const Instruction &i);
    void timeText(const Instruction &i);
    void blockCompare(const Instruction &i);
    void tickCounter(const Instruction &i);
    void compareAndJump(const Instruction &i, int slot);
    void bitJump(const Instruction &i, int slot);
    void changeBit(const Instruction &i);

    const MacroSlots &slots_;
    MacroContext &c_;
    uint32_t budgetLeft_;
    std::chrono::microseconds runTime_;
    std::chrono::steady_clock::time_point started_{};
    uint32_t chargedSinceCheck_ = 0;
    uint64_t wordsOwed_ = 0;
    bool initialRun_ = false;
    bool looping_ = false;   // a backward jump was taken
    uint32_t executed_ = 0;
    uint32_t framesSent_ = 0;
    bool exhausted_ = false;
    RunBound bound_ = RunBound::None;
    int32_t MacroPC = 0;
};

} // namespace macro
