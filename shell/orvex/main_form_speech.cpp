// The main window's speech output, which the keypads, the function keys and the volume use.
#include "outside/opsound/opsound.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"

#include <QSlider>

namespace orvex {

void TMainForm::Out_Speak(const QString &text)
{
    if (globals().voiceDeviceCount == 0 || text.isEmpty())
        return;
    const int volume = VolumeAdj != nullptr ? VolumeAdj->value() * 10 : 0;
    outside::SmartRead_Speak(text, 11, 4, 50, volume, 1, -1, 0);
}

} // namespace orvex
