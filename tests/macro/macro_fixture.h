// A small register fixture for the macro engine: fresh images, a host that records the frames it
// is given, and a fixed clock.
#pragma once

#include "screen_model/macro/macro_engine.h"

#include <chrono>
#include <memory>
#include <vector>

namespace macro_test {

// Operand codes: 0 a constant, 1 + n word area n.
inline constexpr uint8_t kConst = 0;
inline constexpr uint8_t kW0 = 1;   // word area 0, the PLC's
inline constexpr uint8_t kW1 = 2;   // word area 1, the internal registers
inline constexpr uint8_t k32 = 1;   // OpFlags: 32-bit operation
inline constexpr uint8_t kSigned = 2;

class RecordingHost final : public macro::MacroHost {
public:
    bool linkSends() const override { return sends; }
    void send(std::span<const uint8_t> frame) override { frames.emplace_back(frame.begin(), frame.end()); }
    macro::LocalTime now() const override
    {
        ++timeReadings;
        return time;
    }
    // Stands still unless a test moves it on by a step at every reading, so that no run here ends
    // by the time a loaded machine happens to take.
    std::chrono::steady_clock::time_point clock() const override
    {
        ++clockReadings;
        elapsed += clockStep;
        return std::chrono::steady_clock::time_point(elapsed);
    }

    bool sends = true;
    macro::LocalTime time{2026, 3, 4, 5, 6, 7};
    std::vector<std::vector<uint8_t>> frames;
    mutable int timeReadings = 0;
    mutable int clockReadings = 0;
    std::chrono::microseconds clockStep{0};
    mutable std::chrono::microseconds elapsed{0};
};

struct Fixture {
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    RecordingHost host;
    macro::MacroSlots macros;
    shell::LinkProtocols protocols{};
    uint32_t tickCounter = 0;

    macro::RunResult run(int slot = 0, uint32_t budget = macro::kDefaultInstructionBudget)
    {
        macro::MacroContext context{*words, *bits, host, protocols, tickCounter};
        return macro::RunMacro(macros, slot, context, budget);
    }
};

// Instructions by format, fields in file order.
inline macro::Instruction three(uint8_t op, uint8_t flags, uint8_t c1, uint16_t v1, uint8_t c2, uint16_t v2,
                                uint8_t c3, uint16_t v3)
{
    macro::Instruction i;
    i.Op = op;
    i.OpFlags = flags;
    i.Code1 = c1;
    i.Value1 = v1;
    i.Code2 = c2;
    i.Value2 = v2;
    i.Code3 = c3;
    i.Value3 = v3;
    return i;
}
inline macro::Instruction two(uint8_t op, uint8_t flags, uint8_t c1, uint16_t v1, uint8_t c2, uint16_t v2)
{
    return three(op, flags, c1, v1, c2, v2, 0, 0);
}
inline macro::Instruction one(uint8_t op, uint8_t c1, uint16_t v1) { return three(op, 0, c1, v1, 0, 0, 0, 0); }
inline macro::Instruction none(uint8_t op) { return three(op, 0, 0, 0, 0, 0, 0, 0); }

} // namespace macro_test
