// The one conversion from the system's colours to the colour Qt draws with. Every project colour
// passes through shell::ProjectColor on the way.
#pragma once

#include "screen_runtime/drawing/system_colors.h"

#include <QColor>

#include <cstdint>

namespace drawing {

// projectColor is 0x00BBGGRR; the top byte is ignored, so the colour is always opaque.
QColor DrawingColor(uint32_t projectColor);
QColor DrawingColor(SystemColor color);

} // namespace drawing
