/*
 * Builds the sizes, widths and heights of a project's fifteen font steps by sliding one window
 * over three parallel constant tables, so that a single index gives a matching set in all three.
 */
#include "screen_model/font_steps.h"

#include <algorithm>

namespace screen_model {

namespace {

constexpr std::array<int32_t, kFontStepCount> kSizes{4, 6, 7, 9, 11, 12, 19, 24, 36, 48, 72, 98, 146, 196, 246};
constexpr std::array<int32_t, kFontStepCount> kWidths{3, 4, 5, 6, 7, 8, 14, 17, 24, 32, 48, 64, 96, 128, 160};
constexpr std::array<int32_t, kFontStepCount> kHeights{6, 8, 10, 12, 14, 16, 24, 32, 48, 64, 96, 128, 192, 256, 320};

} // namespace

FontSteps FontStepsFor(uint8_t fontTableStart)
{
    const int start = std::min<int>(fontTableStart, 6);
    FontSteps steps;
    for (int k = 0; k < kFontStepCount; ++k) {
        // Start 0 begins at step 6 (size 19), reaches the last step at k = 8 and repeats 246 for
        // entries 9 to 14; start 6 copies the table unshifted.
        const auto step = static_cast<size_t>(std::min(6 - start + k, kFontStepCount - 1));
        const auto entry = static_cast<size_t>(k);
        steps.FontSizes[entry] = kSizes[step];
        steps.CharWidths[entry] = kWidths[step];
        steps.CharHeights[entry] = kHeights[step];
    }
    return steps;
}

} // namespace screen_model
