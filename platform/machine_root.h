// Where every Windows location of the programs lives on this machine.
#pragma once

#include <QString>

namespace platform {

// $ZEMLOR_ROOT, or $XDG_DATA_HOME/zemlor (~/.local/share/zemlor when unset). Created on first use.
QString machineRoot();

// "C:\a\b" -> <root>/drive_c/a/b. Names keep their case; a relative text stays relative with
// its separators turned; a text already in native form passes unchanged.
QString windowsPath(const QString &windowsText);

// <root>/drive_c/Windows/System32, without a trailing separator.
QString systemFolder();

// <root>/program/, with a trailing separator: Orvex.ini, RunDat/, Link1.Dat and the rest.
QString programFolder();

// The folder of the running executable, where the five programs find each other.
QString executableFolder();

// <root>/run/, with a trailing separator: window marks and the headless clipboard.
QString runtimeFolder();

// True when the path lies inside the machine root (after resolving "." and "..", not links).
bool isInsideMachineRoot(const QString &path);

} // namespace platform
