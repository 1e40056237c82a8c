/*
 * Maps a hive and key path to one ini file under the machine root and works on the values in it. A
 * RegistryKey holds only that file's path, and each read or write goes through a fresh IniFile, so
 * no values are cached between calls. exists, open and create all find the file with
 * registryKeyFile. The typed reads and writes pass through readString and writeString, so integers
 * and booleans are stored as decimal text.
 */
#include "platform/registry.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/plain_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kValues = QStringLiteral("Values");

QString hiveName(Hive hive)
{
    return hive == Hive::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

// Finds an existing entry of a folder whatever its case, so "Software" and "software" are one key.
QString matchEntry(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const auto entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    // No match, or no such folder: the name stands as given, and is the spelling a new key gets.
    return name;
}

} // namespace

// Goes down one folder at a time, because the spelling on disk of each level must be known before
// the next can be listed. Software\Zemlor of LocalMachine becomes
// registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini, or software/zemlor.ini if the entries are
// spelled so. It only works out the path and creates nothing.
QString registryKeyFile(Hive hive, const QString &keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder = machineRoot() + QStringLiteral("/registry/") + hiveName(hive);
    if (parts.isEmpty())
        return folder + QStringLiteral("/.ini");
    // Only the last part gets the .ini ending, so the key Zemlor.ini and a folder Zemlor with its
    // subkeys can stand side by side.
    const QString last = parts.takeLast();
    for (const QString &part : parts) {
        // Dot parts are dropped, not resolved: A\..\B names the key A\B, not B.
        if (part == QStringLiteral("..") || part == QStringLiteral("."))
            continue;
        folder += QLatin1Char('/') + matchEntry(folder, part);
    }
    return folder + QLatin1Char('/') + matchEntry(folder, last + QStringLiteral(".ini"));
}

bool RegistryKey::exists(Hive hive, const QString &keyPath)
{
    return plainFileAt(registryKeyFile(hive, keyPath)) == PlainFile::Regular;
}

std::optional<RegistryKey> RegistryKey::open(Hive hive, const QString &keyPath, Create create)
{
    if (create == Create::IfMissing) {
        // The reason for a failure is dropped here; a caller that has to tell it uses create
        // directly.
        auto made = RegistryKey::create(hive, keyPath);
        return made ? std::optional(std::move(*made)) : std::nullopt;
    }
    const QString file = registryKeyFile(hive, keyPath);
    if (plainFileAt(file) == PlainFile::Regular)
        return RegistryKey(file);
    return std::nullopt;
}

std::expected<RegistryKey, WriteFailure> RegistryKey::create(Hive hive, const QString &keyPath)
{
    const QString file = registryKeyFile(hive, keyPath);
    // A link at the key's name is no key: its settings file would be neither read nor saved.
    if (plainFileAt(file) == PlainFile::Regular)
        return RegistryKey(file);
    // Folder by folder, so that the one that cannot be made is the one said, with its errno.
    const QStringList parts = QFileInfo(file).path().split(QLatin1Char('/'));
    QString folder;
    // An absolute path splits into an empty first part, which is skipped, and the second part then
    // gets its leading slash.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        folder = i == 0 ? parts[0] : folder + QLatin1Char('/') + parts[i];
        if (folder.isEmpty() || QFileInfo(folder).isDir())
            continue;
        // EEXIST is let through: another process may have made the folder since the check above.
        if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0 && errno != EEXIST)
            return std::unexpected(WriteFailure{folder, errno});
    }
    // An empty key: no values yet. A planted link is not followed.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // With O_EXCL, EEXIST means that something took the name after the first check. The test below
    // decides: a regular file is the key, made by another process, and anything else is a failure.
    if (fd < 0 && errno != EEXIST)
        return std::unexpected(WriteFailure{file, errno});
    if (fd >= 0 && ::close(fd) != 0)
        return std::unexpected(WriteFailure{file, errno});
    if (plainFileAt(file) != PlainFile::Regular)
        return std::unexpected(WriteFailure{file, EEXIST});
    return RegistryKey(file);
}

bool RegistryKey::valueExists(const QString &name) const
{
    return IniFile(filePath_).valueExists(kValues, name);
}

std::optional<QString> RegistryKey::readString(const QString &name) const
{
    const IniFile ini(filePath_);
    // Asked first, so that a value present but empty comes back as an empty string and not as
    // missing.
    if (!ini.valueExists(kValues, name))
        return std::nullopt;
    return ini.readString(kValues, name, QString());
}

std::optional<int> RegistryKey::readInteger(const QString &name) const
{
    const auto text = readString(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Decimal only, with spaces around it allowed: " 12 " gives 12, while "0x10", "yes" or a
    // number too large for int gives nullopt.
    const int value = text->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> RegistryKey::readBool(const QString &name) const
{
    const auto value = readInteger(name);
    if (!value)
        return std::nullopt;
    // Any number but 0 is true, so 2 is true; the text "true" is no number and has already given
    // nullopt.
    return *value != 0;
}

bool RegistryKey::writeString(const QString &name, const QString &value)
{
    IniFile ini(filePath_);
    // Every start writes the program's path again: a file saved safely is flushed to the disk,
    // which costs a start more than all of its reading.
    if (ini.valueExists(kValues, name) && ini.readString(kValues, name, QString()) == value)
        return true;
    ini.writeString(kValues, name, value);
    return ini.save();
}

bool RegistryKey::writeInteger(const QString &name, int value)
{
    return writeString(name, QString::number(value));
}

bool RegistryKey::writeBool(const QString &name, bool value)
{
    return writeInteger(name, value ? 1 : 0);
}

bool RegistryKey::deleteValue(const QString &name)
{
    IniFile ini(filePath_);
    // False stands for a missing value as well as for a failed save.
    if (!ini.valueExists(kValues, name))
        return false;
    ini.deleteKey(kValues, name);
    return ini.save();
}

bool registryChineseUI()
{
    // Create::No, so that asking for the language never makes the key. A missing key, a missing
    // value and a text that is no number all come out as false.
    const auto key = RegistryKey::open(Hive::LocalMachine, QStringLiteral("Software\\Zemlor"), RegistryKey::Create::No);
    return key && key->readBool(QStringLiteral("Chinese")).value_or(false);
}

} // namespace platform
