// Morvane's settings in the registry key Software\Morvane: read once at start, written at close.
#pragma once

#include "platform/write_failure.h"

#include <QString>
#include <optional>

namespace morvane {

inline constexpr auto kSettingsKey = "Software\\Morvane";

// What the key held. A value that cannot be read or converted ends the reading there: the ones
// before it are kept, it and the rest stay empty and the window keeps its defaults for them.
struct StoredSettings {
    std::optional<QString> ip;
    std::optional<int> linkMode;
    std::optional<QString> runUpdating;
    std::optional<QString> fileName;
    std::optional<QString> tcpPort0;
    std::optional<QString> tcpPort1;
    std::optional<bool> english;
};

enum class KeyState { Read, Created, CreateFailed };

struct SettingsAtStart {
    KeyState key = KeyState::CreateFailed;
    StoredSettings values;
    std::optional<platform::WriteFailure> createFailure;   // with CreateFailed: what could not be written
};

// Reads the key, or creates it when it is missing.
SettingsAtStart readSettings();

struct SettingsToSave {
    QString ip;
    int linkMode = 0;
    QString runUpdating;
    QString fileName;
    QString tcpPort0;
    QString tcpPort1;
    bool english = false;
};

// Writes all seven values, only when the key exists. False when it does not or a write failed.
bool writeSettings(const SettingsToSave &settings);

} // namespace morvane
