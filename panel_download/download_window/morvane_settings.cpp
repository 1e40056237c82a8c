/*
 * Loads seven values from one key in the local-machine hive into optionals, and writes them back
 * as a set. Reading takes the values in a fixed order and stops at the first one that is absent,
 * so the result is a filled run followed by empty fields. When the key cannot be opened, the read
 * tries to create it, which lets a later write find it; the write itself only opens the key.
 */
#include "panel_download/download_window/morvane_settings.h"

#include "platform/registry.h"

namespace morvane {

namespace {

using platform::Hive;
using platform::RegistryKey;

const QString keyPath() { return QString::fromLatin1(kSettingsKey); }

StoredSettings readValues(const RegistryKey &key)
{
    StoredSettings s;
    s.ip = key.readString(QStringLiteral("IP"));
    if (!s.ip)
        return s;
    // Stored as a string; a text that is no number ends the reading like a missing value.
    s.linkMode = key.readInteger(QStringLiteral("LinkMode"));
    if (!s.linkMode)
        return s;
    s.runUpdating = key.readString(QStringLiteral("RUN_Updating"));
    if (!s.runUpdating)
        return s;
    s.fileName = key.readString(QStringLiteral("FileName"));
    if (!s.fileName)
        return s;
    s.tcpPort0 = key.readString(QStringLiteral("TCPPort0"));
    if (!s.tcpPort0)
        return s;
    s.tcpPort1 = key.readString(QStringLiteral("TCPPort1"));
    if (!s.tcpPort1)
        return s;
    s.english = key.readBool(QStringLiteral("EnglishE1"));
    return s;
}

} // namespace

SettingsAtStart readSettings()
{
    // An existing key counts as Read even when it holds no values; only the empty fields show
    // that.
    if (const auto key = RegistryKey::open(Hive::LocalMachine, keyPath(), RegistryKey::Create::No))
        return {KeyState::Read, readValues(*key), std::nullopt};
    const auto created = RegistryKey::create(Hive::LocalMachine, keyPath());
    if (created)
        return {KeyState::Created, {}, std::nullopt};
    return {KeyState::CreateFailed, {}, created.error()};
}

bool writeSettings(const SettingsToSave &s)
{
    auto key = RegistryKey::open(Hive::LocalMachine, keyPath(), RegistryKey::Create::No);
    if (!key)
        return false;
    bool ok = key->writeString(QStringLiteral("IP"), s.ip);
    // The write stands to the left of && ok, so it runs even after an earlier one failed; the
    // other way round, one failure would skip all the values after it.
    ok = key->writeString(QStringLiteral("LinkMode"), QString::number(s.linkMode)) && ok;
    ok = key->writeString(QStringLiteral("RUN_Updating"), s.runUpdating) && ok;
    ok = key->writeString(QStringLiteral("FileName"), s.fileName) && ok;
    ok = key->writeString(QStringLiteral("TCPPort0"), s.tcpPort0) && ok;
    ok = key->writeString(QStringLiteral("TCPPort1"), s.tcpPort1) && ok;
    ok = key->writeBool(QStringLiteral("EnglishE1"), s.english) && ok;
    return ok;
}

} // namespace morvane
