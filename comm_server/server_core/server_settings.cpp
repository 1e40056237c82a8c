/*
 * Reads and writes the server's values under one local-machine registry key. Each function opens
 * the key for itself and keeps no handle, so the string settings are looked up anew at every call.
 * Reading at start begins with the defaults of StartSettings and overwrites them value by value,
 * which is why an early return still gives a complete set.
 */
#include "comm_server/server_core/server_settings.h"

#include "platform/registry.h"

namespace merlo {

namespace {

const QString kZemlorKey = QStringLiteral("Software\\Zemlor");

// Ports count from 0 in the code and from 1 in the registry: n = 0 with "COM" gives A1_COM.
QString auxName(int n, const char *what)
{
    return QStringLiteral("A%1_%2").arg(n + 1).arg(QLatin1String(what));
}

// A value that exists but names no item of its list keeps the list's default.
void takeIndex(int &target, int value, int items)
{
    if (value >= 0 && value < items)
        target = value;
}

} // namespace

StartSettings readStartSettings()
{
    StartSettings settings;
    if (!platform::RegistryKey::exists(platform::Hive::LocalMachine, kZemlorKey)) {
        // writeAuxPorts does not create the key, so it can store something later only if the key
        // exists by then. The defaults are returned whatever comes of this call.
        platform::RegistryKey::open(platform::Hive::LocalMachine, kZemlorKey, platform::RegistryKey::Create::IfMissing);
        return settings;
    }
    const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kZemlorKey, platform::RegistryKey::Create::No);
    if (!key)
        return settings;
    for (int n = 0; n < kAuxPortCount; ++n) {
        const auto com = key->readInteger(auxName(n, "COM"));
        // Stopping here also leaves applicationPath empty, since that is read only after all six
        // ports.
        if (!com)
            return settings;
        takeIndex(settings.aux.com[n], *com, kAuxComItems);
        const auto baud = key->readInteger(auxName(n, "Baud"));
        if (!baud)
            return settings;
        takeIndex(settings.aux.baud[n], *baud, kAuxBaudItems);
    }
    settings.applicationPath = key->readString(QStringLiteral("ApplicationPath")).value_or(QString());
    return settings;
}

bool writeAuxPorts(const AuxPorts &aux)
{
    auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kZemlorKey, platform::RegistryKey::Create::No);
    if (!key)
        return false;
    bool written = true;
    for (int n = 0; n < kAuxPortCount; ++n) {
        // The write stands before the && so that it is still tried after an earlier one has
        // failed; the result is true only if all succeeded.
        written = key->writeInteger(auxName(n, "COM"), aux.com[n]) && written;
        written = key->writeInteger(auxName(n, "Baud"), aux.baud[n]) && written;
    }
    return written;
}

QString allowedPeersSetting()
{
    const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kZemlorKey, platform::RegistryKey::Create::No);
    if (!key)
        return {};
    return key->readString(QStringLiteral("AllowedPeers")).value_or(QString());
}

QString modbusTcpSetting(int link)
{
    const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kZemlorKey, platform::RegistryKey::Create::No);
    if (!key)
        return {};
    // Any link number other than 2 reads the value of link 1.
    return key->readString(QStringLiteral("Link%1ModbusTcp").arg(link == 2 ? 2 : 1)).value_or(QString()).trimmed();
}

} // namespace merlo
