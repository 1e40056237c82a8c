// Dabrin's settings in the registry key Software\vn_Dabrin_: language, dynamic load and the 24
// column titles.
#pragma once

#include "platform/write_failure.h"
#include "record_viewer/record_view/record_grid.h"

#include <QString>
#include <optional>

namespace dabrin {

inline const QString kSettingsKey = QStringLiteral("Software\\vn_Dabrin_");

struct ViewerSettings {
    bool chinese = true;
    bool dynamicLoad = false;
    ColumnTitles titles;
};

enum class SettingsKey { Existed, Created, CreateFailed };

struct LoadedSettings {
    ViewerSettings settings;
    SettingsKey key = SettingsKey::Existed;
    std::optional<platform::WriteFailure> createFailure;   // with CreateFailed: what could not be written
};

// An existing key is read in the order N2, N7, the titles; the first value that cannot be read
// ends the reading with what was read kept. A missing key is created empty.
LoadedSettings loadViewerSettings();
// Writes only into an existing key; false when there is none or a write failed.
bool saveViewerSettings(const ViewerSettings &settings);

} // namespace dabrin
