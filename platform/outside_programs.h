// The Windows tools Orvex's menus start (task manager, control panel, calculator, ...): each is a
// setting naming a Linux program, or the first of a list of desktop programs found on PATH.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class IniFile;

enum class OutsideProgram {
    SystemInformation,   // dxdiag.exe
    TaskManager,         // taskmgr.exe
    DeviceManager,       // devmgmt.msc
    DiskManagement,      // diskmgmt.msc
    ControlPanel,        // control.exe
    RemoteDesktop,       // mstsc.exe
    HelpViewer,          // hh.exe, given the help file
    VideoCapture,        // Video.exe
    Calculator,          // calc.exe
};

struct ProgramCommand {
    QString program;         // an absolute path
    QStringList arguments;
};

// The key of section [Programs] of Orvex.ini that names the item's program, e.g. "TaskManager".
QString outsideProgramKey(OutsideProgram item);

// The item's command: the setting when it is present (a command line; empty switches the item
// off), otherwise the first default program found in the search path. Empty when the setting names
// nothing that can be run or no default is installed. The help viewer gets extraArguments after
// its own.
std::optional<ProgramCommand> resolveOutsideProgram(OutsideProgram item, const IniFile &settings,
                                                    const QStringList &searchPath, const QStringList &extraArguments = {});

// The directories of PATH.
QStringList executableSearchPath();

// Starts the command detached, never through a shell; false when it could not be started.
bool startOutsideProgram(const ProgramCommand &command);

} // namespace platform
