// Starting the system's programs by name, opening things with the desktop, start with the session,
// and power-off: the services the programs asked of the shell of the operating system.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Starts the program of that name from the folder of the running executable (or the folder
// ZEMLOR_PROGRAM_FOLDER names), detached, with an argument list and never through a shell. False
// when it could not be started.
bool startProgram(const QString &programName, const QStringList &arguments = {});

// The desktop's "open" verb for a file, folder or address. Headless, the request is only
// appended to <root>/run/shell-open.log.
bool shellOpen(const QString &target);

// The system's network connections panel ("ncpa.cpl"): the first of the desktop's connection
// editors "nm-connection-editor" and "gnome-control-center network" found on PATH, detached.
// Headless, the request is only appended to <root>/run/shell-open.log. False when this desktop
// has none, or it could not be started.
bool openNetworkConnections();

// Start with the session: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<name>.desktop)
// stands for the value <name> of the current user's Run key.
std::optional<QString> autostartCommand(const QString &name);
bool setAutostartCommand(const QString &name, const QString &command);
bool removeAutostartCommand(const QString &name);
// A program path as one argument of a desktop entry's Exec line, as it is written in the file:
// quoted, with the characters the Exec rules reserve escaped, so that a path with spaces or
// quotes starts the right file.
QString desktopExecQuote(const QString &path);

// Powers the machine off only when ZEMLOR_ALLOW_POWEROFF is 1; otherwise the request is appended
// to <root>/run/poweroff.log, so that no test or demo can switch a machine off.
void requestPowerOff();

// Restarts into the system's advanced start-up options only when ZEMLOR_ALLOW_POWEROFF is 1;
// otherwise the request is appended to <root>/run/restart.log.
void requestAdvancedRestart();

} // namespace platform
