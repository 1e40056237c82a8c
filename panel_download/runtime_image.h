// The panel runtime image that Morvane carries for old panels, and its override file.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace morvane {

// A file here is sent in place of the built-in image.
inline constexpr auto kRuntimeOverridePath = "F:\\MyDocuments\\Quenor.BIN";

// The override file when it exists and can be read whole (no larger than any panel accepts),
// otherwise the built-in image.
std::vector<uint8_t> runtimeImage();
std::vector<uint8_t> builtInRuntimeImage();

} // namespace morvane
