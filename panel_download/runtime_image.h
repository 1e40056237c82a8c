// The panel runtime image that Morvane sends to old panels: the file the user puts in place.
#pragma once

#include "panel_download/tcp_download/panel_dialogue.h"

#include <QString>

#include <cstdint>

namespace morvane {

// The image file; this build carries no runtime of its own.
inline constexpr auto kRuntimeOverridePath = "F:\\MyDocuments\\Quenor.BIN";

// A panel runtime is a program of several hundred kilobytes; anything below this is a stray file
// (a note, an empty placeholder), and nothing above what a panel takes in one transfer fits.
inline constexpr uint64_t kMinRuntimeImageSize = 16 * 1024;

// The image file, read whole, when it is there and of a plausible size.
tcp_download::RuntimeImage runtimeImage();
tcp_download::RuntimeImage runtimeImageFrom(const QString &path);

} // namespace morvane
