// The slider (kind 39): its groove with the groove rim and the pentagon of its thumb at the value.
#pragma once

#include "screen_runtime/gauges/gauge_shapes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace registers {
class WordImage;
}
namespace screen_model {
struct ElementTable;
}

namespace gauges {

enum class SliderOrientation : int { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

// Where the thumb of size thumb starts along a slider of that length (W or H): the value's share
// of the span between 5 and length - thumb - 5, mirrored for the orientations 1 and 3. A reversed
// range is taken as a span of 10; an empty range places no thumb.
std::optional<int> SliderThumbStart(int length, int thumb, int64_t value, int64_t minimum, int64_t maximum,
                                    bool mirrored);

struct SliderPlan {
    int width = 0;
    int height = 0;
    uint32_t background = 0;     // ForeColor
    uint32_t outline = 0;        // BackColor
    uint32_t thumbColour = 0;    // Text2 P1-6
    uint32_t grooveColour = 0;   // Text2 P7-12
    std::optional<Rect> groove;  // none for an orientation above 3: the background only
    std::array<Line, 8> grooveRim{};
    std::optional<std::array<Point, 5>> thumb;
};

// The groove's sunken rim inside the groove rectangle.
std::array<Line, 8> GrooveRim(const Rect &groove);

// The slider in slot s at the value, with its range from the element or its registers.
struct SliderRange {
    int64_t minimum = 0;
    int64_t maximum = 0;
};
SliderRange ReadSliderRange(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words);
SliderPlan PlanSlider(const screen_model::ElementTable &e, size_t s, int width, int height, int64_t value,
                      const SliderRange &range);

} // namespace gauges
