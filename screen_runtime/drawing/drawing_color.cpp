/*
 * Turns project and system colours, both handled as 0x00BBGGRR, into QColor.
 */
#include "screen_runtime/drawing/drawing_color.h"

#include "shell/helpers/helpers.h"

namespace drawing {

namespace {

QColor fromBgr(uint32_t bgr)
{
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(static_cast<int>(bgr & 0xFFu), static_cast<int>(bgr >> 8 & 0xFFu), static_cast<int>(bgr >> 16 & 0xFFu));
}

} // namespace

QColor DrawingColor(uint32_t projectColor)
{
    return fromBgr(shell::ProjectColor(projectColor));
}

QColor DrawingColor(SystemColor color)
{
    return fromBgr(SystemColorValue(color));
}

} // namespace drawing
