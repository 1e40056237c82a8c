// What a project load brings, in one object that each load builds new and puts in place whole,
// so that nothing of the project before reaches the next by being left out of a reset. What
// outlives a load stays outside it, under its own names: the register images and retained
// registers (orvex_images.h), the users, the link (main_form_link.h), the settings
// (orvex_settings.h) and the process values of globals().
#pragma once

#include "screen_model/macro/macro_file.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/recipe_runtime.h"
#include "shell/periodic/alarm_scan.h"
#include "shell/periodic/back_screen.h"

#include <cstdint>
#include <optional>

namespace orvex {

// The engine keeps nothing between runs; the slots and the tick counter belong to the load.
struct MacroRuntime {
    macro::MacroSlots macros;
    uint32_t MacroTickCounter = 0;
    // A Clock macro that goes past a run's bounds this often in one load no longer runs: each of
    // those runs held the user-interface thread for its whole bound.
    int clockOverruns = 0;
    bool clockStopped = false;
};

struct ProjectLoad {
    LoadedProject project;
    RecipeRuntime recipes;      // off until ExtendSendDlyTimer reads this project's Extend.bin
    MacroRuntime macros;
    periodic::AlarmScan alarms; // no alarm on: one already on in this project is recorded and sounded
    // The shown screen, CurrentScreen, stays in globals(): every load sets it to its start screen.
    int32_t PreviousScreen = 0;
    periodic::BackHistory backHistory;   // where 返回 on a built-in screen goes
    // The last screen that could not be shown, told once: a switch register that keeps asking for
    // it would otherwise repeat the event at every tick. Cleared when a screen shows.
    std::optional<int32_t> refusedScreen;
};

// The load in place; before the first load one with nothing loaded.
ProjectLoad &currentLoad();

// The load replaces the one in place whole. References into currentLoad() stay valid and read
// the new project.
void putInPlace(ProjectLoad &&load);

} // namespace orvex
