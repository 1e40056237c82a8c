// The registry of the Windows programs: one file per key under <root>/registry/<HIVE>/.
#pragma once

#include "platform/write_failure.h"

#include <QString>
#include <expected>
#include <optional>

namespace platform {

enum class Hive { LocalMachine, CurrentUser };

// A key is the file <root>/registry/<HIVE>/<key path>.ini with its values in section [Values].
// Key and value names compare case-insensitively; a value keeps the case it was first written with.
class RegistryKey {
public:
    // Opens an existing key; with Create::IfMissing makes it first. Empty when that fails.
    enum class Create { No, IfMissing };
    static std::optional<RegistryKey> open(Hive hive, const QString &keyPath, Create create);
    // Opens the key, making it first when it is missing; else the file or folder that could not
    // be written and why.
    static std::expected<RegistryKey, WriteFailure> create(Hive hive, const QString &keyPath);
    static bool exists(Hive hive, const QString &keyPath);

    bool valueExists(const QString &name) const;
    // Typed reads fail (nullopt) on a missing value, as the platform's typed reads raise.
    std::optional<QString> readString(const QString &name) const;
    std::optional<int> readInteger(const QString &name) const;
    std::optional<bool> readBool(const QString &name) const;

    bool writeString(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int value);
    bool writeBool(const QString &name, bool value);
    bool deleteValue(const QString &name);

    QString filePath() const { return filePath_; }

private:
    explicit RegistryKey(QString filePath) : filePath_(std::move(filePath)) {}
    QString filePath_;
};

// The interface language the programs share: value `Chinese` of HKLM Software\Zemlor, false when
// missing. For texts shown before a program has read its own settings.
bool registryChineseUI();

// The file a key lives in; the key path may use either separator.
QString registryKeyFile(Hive hive, const QString &keyPath);

} // namespace platform
