#include "platform/machine_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

void keepNewFilesPrivate()
{
    // Every folder and file the programs make lies under the root or is a user's export, and
    // each holds what another local user must not read or plant into (password hashes, the
    // unpacked project, marks): made 0700 and 0600 whatever umask the program was started with.
    ::umask(S_IRWXG | S_IRWXO);
}

// A root made by an earlier start under a loose umask is closed to others; what lies inside
// is then out of their reach whatever its own mode.
void closeRootToOthers(const QString &root)
{
    const QByteArray name = QFile::encodeName(root);
    struct stat status {};
    if (::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), status.st_mode & S_IRWXU);
}

} // namespace

QString machineRoot()
{
    keepNewFilesPrivate();
    const QString fromEnv = qEnvironmentVariable("ZEMLOR_ROOT");
    QString root;
    if (!fromEnv.isEmpty()) {
        root = fromEnv;
    } else {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty())
            dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        root = dataHome + QStringLiteral("/zemlor");
    }
    root = QDir::cleanPath(QDir(root).absolutePath());
    ensureFolder(root);
    closeRootToOthers(root);
    return root;
}

QString windowsPath(const QString &windowsText)
{
    QString text = windowsText;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.size() >= 2 && text.at(1) == QLatin1Char(':') && text.at(0).isLetter()) {
        const QString drive = QStringLiteral("drive_") + text.at(0).toLower();
        QString rest = text.mid(2);
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        return machineRoot() + QLatin1Char('/') + drive + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
    }
    return text;
}

QString systemFolder()
{
    return ensureFolder(machineRoot() + QStringLiteral("/drive_c/Windows/System32"));
}

QString programFolder()
{
    return ensureFolder(machineRoot() + QStringLiteral("/program")) + QLatin1Char('/');
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString runtimeFolder()
{
    return ensureFolder(machineRoot() + QStringLiteral("/run")) + QLatin1Char('/');
}

bool isInsideMachineRoot(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString root = machineRoot();
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean == root || clean.startsWith(root + QLatin1Char('/'));
}

} // namespace platform
