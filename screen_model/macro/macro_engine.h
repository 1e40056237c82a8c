// The macro engine: runs the instructions of a slot against the word and bit images, sending the
// PLC-area changes to the link server.
#pragma once

#include "screen_model/macro/macro_file.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <chrono>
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
    // The clock that bounds a run's time; a test gives its own to end a run without waiting.
    virtual std::chrono::steady_clock::time_point clock() const { return std::chrono::steady_clock::now(); }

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

// A macro may loop backwards without end; once a run has taken a jump back, it stops after this
// many instructions so that the user-interface thread that runs it comes back. Generous: 513
// instructions looped 2000 times. A run that takes no jump back is not bounded: it ends after at
// most the instructions of its slot and of the sub-macros it calls.
// Work that an instruction does beyond its own step is charged as instructions too, so that a
// loop of heavy instructions ends as soon as a loop of light ones does: every kWordsPerInstruction
// words that a block operation moves, sends or compares, every frame sent to the link (a loop
// that toggles a PLC bit would otherwise flood the link with half a million frames in one run)
// and every reading of the PC clock.
inline constexpr uint32_t kDefaultInstructionBudget = 1'000'000;
inline constexpr uint32_t kWordsPerInstruction = 64;
inline constexpr uint32_t kInstructionsPerFrame = 1000;       // at most 1000 frames a run
inline constexpr uint32_t kInstructionsPerClockReading = 100;
// A run is bounded by time as well, whatever its instructions cost on this machine; the clock is
// read once for every kInstructionsPerClockCheck instructions charged.
inline constexpr std::chrono::microseconds kDefaultRunTime{20'000};
inline constexpr uint32_t kInstructionsPerClockCheck = 1000;
inline constexpr uint32_t kWordsPerClockUnit = 8;   // of a block, towards the next look at the clock

// Which bound ended a run that did not reach its end.
enum class RunBound : uint8_t { None, Work, Time };

struct RunResult {
    uint32_t executed = 0;
    bool budgetExhausted = false;   // either bound
    RunBound bound = RunBound::None;
    uint32_t framesSent = 0;
};

// Runs slot Slot from its first instruction; an empty slot or one outside 0..17 runs nothing.
RunResult RunMacro(const MacroSlots &slots, int Slot, MacroContext &context,
                   uint32_t budget = kDefaultInstructionBudget,
                   std::chrono::microseconds runTime = kDefaultRunTime);

} // namespace macro
