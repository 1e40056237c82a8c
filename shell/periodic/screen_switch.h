// The screen change a PLC asks for through the screen switch register, and the screen numbers
// the shell keeps.
#pragma once

#include "shell/periodic/link_port.h"
#include "shell/project/project_header.h"
#include "shell/registers/register_images.h"

#include <cstdint>

namespace periodic {

struct ScreenNumbers {
    int32_t CurrentScreen = 0;
    int32_t PreviousScreen = 0;
};

// One 100 ms tick's look at the switch register. True when the shown screen is to be drawn
// again (PageRefresh); the register is then reset to 0 and the 0 sent while connected. A request
// above 239 redraws the current screen without changing it. A register outside word area 0 is
// not read.
bool PlcScreenSwitch(const project::ProjectHeader &header, registers::WordImage &words, ScreenNumbers &screens,
                     LinkPort &link);

// A one-word MsgRegisterBlock of word area 0.
void SendWord(LinkPort &link, uint16_t address, uint16_t value);

} // namespace periodic
