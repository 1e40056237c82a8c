// Stand-in for OPSound.dll, the text-to-speech library: no speech engine is wired up, so it
// reports no voice device and every call is harmless.
#pragma once

#include <QString>

namespace outside {

int SmartRead_GetVoiceDeviceNum();
int SmartRead_Speak(const QString &text, int a, int b, int c, int volume, int d, int e, int f);
void SmartRead_Close();

} // namespace outside
