// Picture file names that come from element texts, checked before they reach the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace screen_model {

// A picture named by an element's text lies in the run folder itself. The text comes from the
// project, which in client mode comes from a remote host, so it is accepted only as a bare file
// name: no folder, no drive, no "." or "..", no control characters. nullopt otherwise.
std::optional<std::string> BarePictureName(std::string_view text);

} // namespace screen_model
