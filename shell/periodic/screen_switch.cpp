/*
 * Carries out a screen change requested through a register and acknowledges it by zeroing that
 * register, locally and over the link.
 */
#include "shell/periodic/screen_switch.h"

#include "shell/link_frames/frame_builder.h"

namespace periodic {

void SendWord(LinkPort &link, uint16_t address, uint16_t value)
{
    if (!link.connected())
        return;
    if (const auto frame = link_frames::encode(link_frames::MsgRegisterBlock{0, address, {value}}))
        link.send(*frame);
}

bool PlcScreenSwitch(const project::ProjectHeader &header, registers::WordImage &words, ScreenNumbers &screens,
                     LinkPort &link)
{
    const uint16_t reg = header.screenSwitchRegister;
    if (!header.screenSwitchEnable || reg >= registers::kWordsPerArea)
        return false;
    // The low byte alone counts: $0105 asks for screen 5, while $0100 reads as no request and
    // stays in the register.
    const int requested = words.read(0, reg) & 0xFF;
    if (requested == 0 || requested == screens.CurrentScreen)
        return false;
    // The old number must be saved before CurrentScreen is overwritten.
    screens.PreviousScreen = screens.CurrentScreen;
    // Screens above 239 are not the PLC's to ask for.
    if (requested <= 239)
        screens.CurrentScreen = requested;
    words.write(0, reg, 0);
    SendWord(link, reg, 0);
    return true;
}

} // namespace periodic
