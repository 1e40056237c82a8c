/*
 * Moves the viewer's settings between the registry and ViewerSettings, with titleName giving
 * loading and saving the same value names. Loading stops at the first value it cannot read, while
 * saving goes on past a failed write and reports it at the end.
 */
#include "record_viewer/record_view/viewer_settings.h"

#include "platform/registry.h"

namespace dabrin {

namespace {

using platform::RegistryKey;

QString titleName(size_t entry)
{
    // Entries 0..11 give T_CaCH1..T_CaCH12 and entries 12..23 give T_CaEN1..T_CaEN12.
    return entry < 12 ? QStringLiteral("T_CaCH%1").arg(entry + 1) : QStringLiteral("T_CaEN%1").arg(entry - 11);
}

void readValues(const RegistryKey &key, ViewerSettings &settings)
{
    const auto chinese = key.readBool(QStringLiteral("N2"));
    if (!chinese)
        return;
    settings.chinese = *chinese;
    const auto dynamicLoad = key.readBool(QStringLiteral("N7"));
    if (!dynamicLoad)
        return;
    settings.dynamicLoad = *dynamicLoad;
    // Chinese title i, then English title i, for i = 1..12.
    for (size_t i = 0; i < 12; ++i) {
        // The order decides what an early stop keeps: if T_CaCH3 cannot be read, titles 1 and 2 of
        // both languages are kept and the others stay empty.
        for (const size_t entry : {i, i + 12}) {
            const auto title = key.readString(titleName(entry));
            if (!title)
                return;
            settings.titles[entry] = *title;
        }
    }
}

} // namespace

LoadedSettings loadViewerSettings()
{
    LoadedSettings loaded;
    if (const auto key = RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey, RegistryKey::Create::No)) {
        readValues(*key, loaded.settings);
        return loaded;
    }
    const auto created = RegistryKey::create(platform::Hive::LocalMachine, kSettingsKey);
    loaded.key = created ? SettingsKey::Created : SettingsKey::CreateFailed;
    if (!created)
        loaded.createFailure = created.error();
    return loaded;
}

bool saveViewerSettings(const ViewerSettings &settings)
{
    auto key = RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey, RegistryKey::Create::No);
    if (!key)
        return false;
    bool ok = key->writeBool(QStringLiteral("N2"), settings.chinese);
    // ok stands last so that the write is carried out even when an earlier one failed.
    ok = key->writeBool(QStringLiteral("N7"), settings.dynamicLoad) && ok;
    for (size_t entry = 0; entry < settings.titles.size(); ++entry)
        ok = key->writeString(titleName(entry), settings.titles[entry]) && ok;
    return ok;
}

} // namespace dabrin
