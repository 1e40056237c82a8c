#include "outside/opsound/opsound.h"

namespace outside {

int SmartRead_GetVoiceDeviceNum()
{
    return 0;
}

int SmartRead_Speak(const QString &, int, int, int, int, int, int, int)
{
    return 0;
}

void SmartRead_Close() {}

} // namespace outside
