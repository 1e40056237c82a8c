// The font steps a project selects with its header: sizes and estimated character metrics.
#pragma once

#include <array>
#include <cstdint>

namespace screen_model {

inline constexpr int kFontStepCount = 15;

struct FontSteps {
    std::array<int32_t, kFontStepCount> FontSizes{};
    std::array<int32_t, kFontStepCount> CharWidths{};
    std::array<int32_t, kFontStepCount> CharHeights{};
};

// Entry k takes step 6 - start + k of the metric table. A start above 6 would index before the
// table and is taken as 6; entries that would pass the last step repeat it.
FontSteps FontStepsFor(uint8_t fontTableStart);

// A font-size index from an element (a nibble, 0..15) made safe for the 15-entry tables.
constexpr int ClampFontIndex(int index)
{
    return index < 0 ? 0 : index >= kFontStepCount ? kFontStepCount - 1 : index;
}

} // namespace screen_model
