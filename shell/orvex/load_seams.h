// Steps of a project load whose work belongs to other parts of Orvex. The loader calls each in
// its place; until its owner fills the body in (load_seams.cpp), a step does nothing.
#pragma once

#include "shell/loading/macro_slots.h"

#include <QString>

namespace orvex {

// The record-buffer form reads its 12 buffer entries from Extend.bin of the run folder.
void LoadExtendDat();

struct MacroRuntime;

// Parses the macro files the load read into the slots of the load being built, whose slots are
// empty; each slot's count becomes the number of instructions that could be read (0 for a file
// the project lacks). A file that held more than it could give adds a recent event.
void LoadMacros(MacroRuntime &runtime, project::MacroSlotFiles &macros);

// The macro engine runs the instructions of a slot; the loader calls it for slot 0 when the
// Initial macro holds instructions.
void RunMacro(int slot);

// Step 2 of the 100 ms tick: when the Clock macro holds instructions, the tick counter counts
// one more and the macro runs.
void RunClockMacro();

// The show handlers of the lookup-table and label-printer forms, which start their automatic modes.
void StartAutomaticForms();

// The simulated key pad is shown or hidden.
void ShowSimulatedKeyPad(bool visible);

// The host the link client connected to (the address it resolved), or empty; the loader then
// names the host by the host box's text.
QString ConnectedHost();

} // namespace orvex
