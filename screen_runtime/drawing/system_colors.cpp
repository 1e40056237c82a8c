/*
 * Supplies fixed platform greys, scales colours channel by channel and picks transparent key
 * colours, keeping no state. A key takes two steps: KeyCandidate proposes a colour from foreground
 * and background, then KeyColourApart moves it off whatever the element draws.
 */
#include "screen_runtime/drawing/system_colors.h"

#include <algorithm>
#include <cmath>

namespace drawing {

uint32_t SystemColorValue(SystemColor color)
{
    switch (color) {
    case SystemColor::ScrollBar:
        return 0xC8C8C8;
    case SystemColor::ButtonFace:
        return 0xC0C0C0;
    case SystemColor::ButtonShadow:
        return 0x808080;
    case SystemColor::DarkShadow3D:
        return 0x000000;
    }
    return kBlack;
}

uint32_t ScaleColor(uint32_t color, double factor)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each pass isolates one byte, as the shift binds tighter than the mask; 0xC0 scaled by
        // 1.5 gives 288 and is stored as 255.
        const double part = std::round(factor * static_cast<double>(color >> shift & 0xFFu));
        // A factor that is not a number gives 0 rather than an undefined conversion.
        const double clamped = std::isnan(part) ? 0.0 : std::clamp(part, 0.0, 255.0);
        result |= static_cast<uint32_t>(clamped) << shift;
    }
    return result;
}

uint32_t KeyCandidate(uint32_t foreground, uint32_t background)
{
    // Black on white yields 0x000000, the foreground itself, so the candidate still has to go
    // through KeyColourApart.
    return foreground != 0 ? ~foreground & kWhite : background == kWhite ? ~background & kWhite : kWhite;
}

uint32_t KeyColourApart(uint32_t candidate, std::initializer_list<uint32_t> drawn)
{
    return KeyColourApart(candidate, std::span<const uint32_t>(drawn.begin(), drawn.size()));
}

uint32_t KeyColourApart(uint32_t candidate, std::span<const uint32_t> drawn)
{
    // Only the low 24 bits are compared, and a search that passes 0xFFFFFF goes on at 0.
    uint32_t key = candidate & kWhite;
    const auto isDrawn = [&](uint32_t colour) {
        for (uint32_t d : drawn)
            if ((d & kWhite) == colour)
                return true;
        return false;
    };
    // At most drawn.size() steps: every step passes one drawn colour.
    while (isDrawn(key))
        key = (key + 1) & kWhite;
    return key;
}

} // namespace drawing
