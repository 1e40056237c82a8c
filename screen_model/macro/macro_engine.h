// The macro engine: runs the instructions of a slot against the word and bit images, sending the
// PLC-area changes to the link server.
#pragma once

#include "screen_model/macro/macro_file.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <cstdint>
#include <span>

namespace macro {

// The PC's local date and time, as operations 38 and 39 write it.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// What the engine needs from the program around it.
class MacroHost {
public:
    // Connected to the server and in panel mode: only then do changes go to the PLC.
    virtual bool linkSends() const = 0;
    virtual void send(std::span<const uint8_t> frame) = 0;
    virtual LocalTime now() const = 0;

protected:
    ~MacroHost() = default;
};

struct MacroContext {
    registers::WordImage &words;
    registers::BitImage &bits;
    MacroHost &host;
    shell::LinkProtocols protocols;   // L1_Protocol picks the second bit area
    uint32_t MacroTickCounter = 0;
};

// A macro may loop backwards without end; a run stops after this many instructions so that the
// user-interface thread that runs it comes back. Generous: 513 instructions looped 2000 times.
// A block copy or fill also costs one instruction for every kWordsPerInstruction words it moves,
// so that a loop of long copies ends as soon as a loop of short operations does.
inline constexpr uint32_t kDefaultInstructionBudget = 1'000'000;
inline constexpr uint32_t kWordsPerInstruction = 64;

struct RunResult {
    uint32_t executed = 0;
    bool budgetExhausted = false;
};

// Runs slot Slot from its first instruction; an empty slot or one outside 0..17 runs nothing.
RunResult RunMacro(const MacroSlots &slots, int Slot, MacroContext &context,
                   uint32_t budget = kDefaultInstructionBudget);

} // namespace macro
