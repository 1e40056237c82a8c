/*
 * Keeps the dialog's options in the registry between runs. One table ties each value name to a
 * function that puts the integer into a DialogState and one that takes it out, and loading and
 * storing both walk it in order. Loading comes first, since it creates a missing key and storing
 * only writes to an existing one.
 */
#include "list_export/job/dialog_settings.h"

#include "platform/registry.h"

#include <algorithm>
#include <functional>

namespace folivo {

namespace {

const QString kKey = QString::fromLatin1(kSettingsKey);

// apply brings a stored integer into the range of its control before it reaches the state, while
// value hands out the state as it is.
struct Setting {
    const char *name;
    std::function<void(DialogState &, int)> apply;
    std::function<int(const DialogState &)> value;
};

// In the order they are read and written.
const Setting kSettings[] = {
    {"CaptionFontsize", [](DialogState &s, int v) { s.titleSize = spinValue(v, 6, 99); },
     [](const DialogState &s) { return s.titleSize; }},
    {"DataFontsize", [](DialogState &s, int v) { s.dataSize = spinValue(v, 8, 99); },
     [](const DialogState &s) { return s.dataSize; }},
    {"DataColorModel",
     [](DialogState &s, int v) {
         // A stored 258 unpacks to 2 and 1, both valid. A stored 5 gives 5 and 0, and the 5
         // becomes -1 as the list has four items.
         unpackColorModel(v, s.color01, s.color02);
         s.color01 = listChoice(s.color01, 4);
         s.color02 = listChoice(s.color02, 2);
     },
     [](const DialogState &s) { return packColorModel(s.color01, s.color02); }},
    {"SingleModel", [](DialogState &s, int v) { s.comboBox1 = listChoice(v, 3); },
     [](const DialogState &s) { return s.comboBox1; }},
    {"CaptionColor", [](DialogState &s, int v) { s.titleColor = v; },
     [](const DialogState &s) { return static_cast<int>(s.titleColor); }},
    {"DataColor", [](DialogState &s, int v) { s.dataColor = v; },
     [](const DialogState &s) { return static_cast<int>(s.dataColor); }},
};

} // namespace

int spinValue(int value, int minimum, int maximum)
{
    return std::clamp(value, minimum, maximum);
}

int listChoice(int value, int itemCount)
{
    return value >= 0 && value < itemCount ? value : -1;
}

int packColorModel(int color01, int color02)
{
    return color01 + 256 * color02;
}

void unpackColorModel(int value, int &color01, int &color02)
{
    color01 = value % 256;
    color02 = value / 256;
}

SettingsLoad applyStoredSettings(DialogState &state)
{
    using platform::RegistryKey;
    if (!RegistryKey::exists(platform::Hive::LocalMachine, kKey)) {
        // A new key holds no values, so the state stays as passed in; Applied allows it to be
        // stored at the end.
        const auto made = RegistryKey::open(platform::Hive::LocalMachine, kKey, RegistryKey::Create::IfMissing);
        return made ? SettingsLoad::Applied : SettingsLoad::CreateFailed;
    }
    const auto key = RegistryKey::open(platform::Hive::LocalMachine, kKey, RegistryKey::Create::No);
    if (!key)
        return SettingsLoad::Applied;
    for (const Setting &setting : kSettings) {
        const auto value = key->readInteger(QString::fromLatin1(setting.name));
        // The order of the table matters here: without DataFontsize, a DataColor that is present
        // is not read either.
        if (!value)
            break;
        setting.apply(state, *value);
    }
    return SettingsLoad::Applied;
}

bool storeSettings(const DialogState &state)
{
    using platform::RegistryKey;
    auto key = RegistryKey::open(platform::Hive::LocalMachine, kKey, RegistryKey::Create::No);
    if (!key)
        return false;
    bool written = true;
    // The write stands before the && so that one failed value does not keep the later ones from
    // being written.
    for (const Setting &setting : kSettings)
        written = key->writeInteger(QString::fromLatin1(setting.name), setting.value(state)) && written;
    return written;
}

} // namespace folivo
