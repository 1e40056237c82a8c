// Whether an operator's click on an element may act: the access level the element asks for and
// the touch-enable bit of the kinds that have one.
#pragma once

#include "screen_model/element_table.h"
#include "shell/helpers/helpers.h"

#include <cstdint>

namespace registers {
class BitImage;
}

namespace operator_input {

enum class Verdict { Granted, AccessLevelTooLow, TouchDisabled };

// Kinds 2, 7, 9, 31 and 34 ask for the level in Style bits 0-3 when their check flag is set. The
// levels compare as signed bytes, so 255 (nobody logged in) ranks below every level, level 0
// included; in simulation (start mode 0) nothing is refused. Other kinds always pass.
Verdict CheckAccess(const screen_model::ElementTable &table, int slot, int startMode, uint8_t accessLevel);

// Sliders (Opt1) and drop-downs and multi-state switches (Opt2) with Param5 = 0 act only while
// their enable bit of bit area 0 is 1. Other kinds always pass.
Verdict CheckTouch(const screen_model::ElementTable &table, int slot, const registers::BitImage &bits,
                   const shell::LinkProtocols &protocols);

} // namespace operator_input
