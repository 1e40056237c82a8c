// Steps of a project load whose work belongs to other parts of Orvex. The loader calls each in
// its place; until its owner fills the body in (load_seams.cpp), a step does nothing.
#pragma once

#include <QString>

namespace orvex {

// The record-buffer form reads its 12 buffer entries from Extend.bin of the run folder.
void LoadExtendDat();

// The macro engine runs the instructions of a slot; the loader calls it for slot 0 when the
// Initial macro holds instructions.
void RunMacro(int slot);

// The show handlers of the lookup-table and label-printer forms, which start their automatic modes.
void StartAutomaticForms();

// The simulated key pad is shown or hidden.
void ShowSimulatedKeyPad(bool visible);

// The host the link client connected to (the address it resolved), or empty; the loader then
// names the host by the host box's text.
QString ConnectedHost();

} // namespace orvex
