// The bodies of the load's steps that other parts of Orvex own; see load_seams.h and the seam
// methods of TMainForm. Each owner replaces its body.
#include "shell/orvex/load_seams.h"

#include "shell/orvex/main_form.h"

namespace orvex {

void LoadExtendDat() {}

void RunMacro(int) {}

void StartAutomaticForms() {}

void ShowSimulatedKeyPad(bool) {}

QString ConnectedHost()
{
    return {};
}

void TMainForm::ExtendSendDlyTimer()
{
    ExtendSendDly.stop();
}

void TMainForm::ApplyLanguageMenus() {}

void TMainForm::ShowPanelDecorations() {}

} // namespace orvex
