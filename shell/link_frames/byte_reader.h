// The frames are read with the system's one bounded reader.
#pragma once

#include "shell/helpers/byte_reader.h"

namespace link_frames {

using ByteReader = shell::ByteReader;

} // namespace link_frames
