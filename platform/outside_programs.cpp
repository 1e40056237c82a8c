/*
 * Turns a menu item into a program that can be started. resolveOutsideProgram() takes the item's
 * row of kDefaults, reads the setting under that row's key, and only without a setting tries the
 * row's candidates in turn; findProgram() checks each name against the search path. The caller
 * supplies that path, normally from executableSearchPath(), and hands the resulting command to
 * startOutsideProgram().
 */
#include "platform/outside_programs.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

const QString kSection = QStringLiteral("Programs");

struct Defaults {
    OutsideProgram item;
    const char *key;
    QStringList candidates;   // in order of preference
};

// Desktop programs of Debian that do the job of each Windows tool, the desktop-neutral ones first.
const Defaults kDefaults[] = {
    {OutsideProgram::SystemInformation, "SystemInformation", {"hardinfo", "kinfocenter", "gnome-system-monitor"}},
    {OutsideProgram::TaskManager, "TaskManager",
     {"gnome-system-monitor", "plasma-systemmonitor", "ksysguard", "xfce4-taskmanager", "lxtask", "qps"}},
    {OutsideProgram::DeviceManager, "DeviceManager", {"hardinfo", "kinfocenter"}},
    {OutsideProgram::DiskManagement, "DiskManagement", {"gnome-disks", "partitionmanager"}},
    {OutsideProgram::ControlPanel, "ControlPanel",
     {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "lxqt-config", "mate-control-center"}},
    {OutsideProgram::RemoteDesktop, "RemoteDesktop", {"remmina", "krdc", "vinagre", "xfreerdp"}},
    {OutsideProgram::HelpViewer, "HelpViewer", {"xchm", "kchmviewer"}},
    {OutsideProgram::VideoCapture, "VideoCapture", {"guvcview", "cheese", "kamoso"}},
    {OutsideProgram::Calculator, "Calculator", {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}},
};

// Each enumerator has a row in kDefaults, so the first row is returned only for a value outside
// the enumeration. A new enumerator needs its own row, or it would get that one's key and
// candidates.
const Defaults &defaultsOf(OutsideProgram item)
{
    for (const Defaults &d : kDefaults) {
        if (d.item == item)
            return d;
    }
    return kDefaults[0];
}

// A name with a slash must be an absolute path to an executable file; a relative one such as
// "bin/tool" is refused. A bare name is looked up in searchPath.
QString findProgram(const QString &name, const QStringList &searchPath)
{
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        return file.isAbsolute() && file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    // Given an empty list, findExecutable() would search the PATH of the process instead of
    // finding nothing.
    if (searchPath.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, searchPath);
}

} // namespace

QString outsideProgramKey(OutsideProgram item)
{
    return QLatin1String(defaultsOf(item).key);
}

std::optional<ProgramCommand> resolveOutsideProgram(OutsideProgram item, const IniFile &settings,
                                                    const QStringList &searchPath, const QStringList &extraArguments)
{
    const Defaults &d = defaultsOf(item);
    const QString key = QLatin1String(d.key);
    // A setting that is present decides alone: when it is empty or its program is not found, the
    // defaults are not tried.
    if (settings.valueExists(kSection, key)) {
        QStringList words = QProcess::splitCommand(settings.readString(kSection, key, QString()));
        if (words.isEmpty())
            return std::nullopt;
        const QString program = findProgram(words.takeFirst(), searchPath);
        if (program.isEmpty())
            return std::nullopt;
        // takeFirst() has removed the program, so words holds only the setting's own arguments:
        // "viewer -a" with the extra argument "help.chm" gives "-a", "help.chm".
        return ProgramCommand{program, words + extraArguments};
    }
    for (const QString &candidate : d.candidates) {
        const QString program = findProgram(candidate, searchPath);
        if (!program.isEmpty())
            return ProgramCommand{program, extraArguments};
    }
    return std::nullopt;
}

QStringList executableSearchPath()
{
    return qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

bool startOutsideProgram(const ProgramCommand &command)
{
    return QProcess::startDetached(command.program, command.arguments);
}

} // namespace platform
