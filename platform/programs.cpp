/*
 * Starts programs, opens files and addresses on the desktop, manages autostart entries and asks
 * systemd for power-off or restart. Under a Qt platform without a screen, and for power requests
 * that are not explicitly allowed, the action is replaced by a line that appendLine() adds to a
 * log in runtimeFolder(). The log names are joined to that folder without a separator, so its path
 * has to end in a slash. The three autostart functions agree on the entry's place through
 * autostartFile().
 */
#include "platform/programs.h"

#include "platform/machine_root.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// Best effort: when the log cannot be opened the line is dropped and the caller is not told.
void appendLine(const QString &file, const QString &line)
{
    QFile log(file);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

QString autostartFile(const QString &name)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

} // namespace

bool startProgram(const QString &programName, const QStringList &arguments)
{
    // Tests point this at a folder of stand-ins, so that no real program of the build starts.
    const QString override = qEnvironmentVariable("ZEMLOR_PROGRAM_FOLDER");
    const QString path = (override.isEmpty() ? executableFolder() : override) + QLatin1Char('/') + programName;
    // Also false for a path that does not exist, so a missing program is reported here instead of
    // being handed to startDetached().
    if (!QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, arguments);
}

bool shellOpen(const QString &target)
{
    const QString platformName = QGuiApplication::platformName();
    // The platform name is empty while no QGuiApplication exists; that case is logged like the
    // screenless platforms and counts as opened.
    if (platformName.isEmpty() || platformName == QStringLiteral("offscreen") || platformName == QStringLiteral("minimal")) {
        appendLine(runtimeFolder() + QStringLiteral("shell-open.log"), target);
        return true;
    }
    if (target.startsWith(QLatin1Char('/')) && !QFileInfo::exists(target))
        return false;
    // An existing file goes through fromLocalFile(), which keeps characters such as "#" as part of
    // the name; parsed as a URL, "a#b.pdf" would be cut into a path and a fragment.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
}

bool openNetworkConnections()
{
    // "ncpa.cpl" is no file a Linux desktop can open: handed to it as one, it fails out of sight.
    struct Editor {
        const char *program;
        QStringList arguments;
    };
    const Editor editors[] = {{"nm-connection-editor", {}}, {"gnome-control-center", {QStringLiteral("network")}}};
    // The first editor installed settles the result; the second is not tried if starting the first
    // fails. The search comes before the platform check, so even a logged run returns false when
    // neither is installed.
    for (const Editor &editor : editors) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor.program));
        if (path.isEmpty())
            continue;
        const QString platformName = QGuiApplication::platformName();
        if (platformName.isEmpty() || platformName == QStringLiteral("offscreen") || platformName == QStringLiteral("minimal")) {
            appendLine(runtimeFolder() + QStringLiteral("shell-open.log"), QStringLiteral("ncpa.cpl ") + path);
            return true;
        }
        return QProcess::startDetached(path, editor.arguments);
    }
    return false;
}

// No value means the entry could not be opened; an empty string means it was read but has no Exec
// line. The first Exec line is returned as written, with its quoting and escapes still in place.
std::optional<QString> autostartCommand(const QString &name)
{
    QFile file(autostartFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return QString();
}

bool setAutostartCommand(const QString &name, const QString &command)
{
    const QString path = autostartFile(name);
    // QSaveFile does not create folders. If this fails, the open below fails as well and the
    // caller gets false.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The two-argument arg() fills both places in one pass, so a "%1" inside name or command is
    // left as it is.
    const QString body = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
                             .arg(name, command);
    file.write(body.toUtf8());
    // The entry takes the new content only on commit(), which also returns false after a failed
    // write; until then an older entry stays intact.
    return file.commit();
}

bool removeAutostartCommand(const QString &name)
{
    // Nothing to remove is what was asked for.
    const QString path = autostartFile(name);
    return QFile::remove(path) || !QFileInfo::exists(path);
}

// Takes a bare path and returns it as one quoted word for an Exec line. "a$b" becomes "a\$b" in
// the loop and "a\\$b" at the end; a single backslash ends up as four.
QString desktopExecQuote(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A literal percent sign is doubled, as field codes start with one; the file's string escape
    // then doubles every backslash once more.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Has to follow the loop, as the backslashes added there must be doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void requestPowerOff()
{
    // Only the exact value "1" lets the machine go down; otherwise the request is just logged.
    if (qEnvironmentVariable("ZEMLOR_ALLOW_POWEROFF") == QStringLiteral("1")) {
        QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
        return;
    }
    appendLine(runtimeFolder() + QStringLiteral("poweroff.log"), QStringLiteral("power-off requested"));
}

void requestAdvancedRestart()
{
    if (qEnvironmentVariable("ZEMLOR_ALLOW_POWEROFF") == QStringLiteral("1")) {
        // The firmware's set-up is the nearest Linux has to the advanced start-up options.
        QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot"), QStringLiteral("--firmware-setup")});
        return;
    }
    appendLine(runtimeFolder() + QStringLiteral("restart.log"), QStringLiteral("restart into advanced start-up requested"));
}

} // namespace platform
