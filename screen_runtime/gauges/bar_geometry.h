// The bar graph (kind 5): its range, the scaled length of its value, and the rectangles and
// gradients it is drawn with.
#pragma once

#include "screen_runtime/gauges/gauge_shapes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace registers {
class WordImage;
}
namespace screen_model {
struct ElementTable;
}

namespace gauges {

enum class BarDirection : int { Up = 0, Down = 1, Right = 2, Left = 3 };

// The length of value on a bar of width x height: its distance above the minimum over the range,
// rounded half to even and never past the bar. A range that is empty or reversed is taken as the
// minimum to one above it. A direction other than 0..3 keeps the distance above the minimum.
int64_t BarLength(int64_t value, int64_t minimum, int64_t maximum, int direction, int width, int height);

// The brush styles 0..7 of the bar's solid fill; 8 and above are gradients.
inline constexpr int kFirstGradientStyle = 8;

struct Gradient {
    int mode = 0;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    friend bool operator==(const Gradient &, const Gradient &) = default;
};

struct BarPlan {
    int64_t length = 0;
    std::string hint;             // the decimal text of length: the bar is drawn when it changes
    int width = 0;
    int height = 0;
    int direction = 0;
    int fillStyle = 0;
    uint32_t background = 0;      // BackColor
    uint32_t foreground = 0;      // ForeColor
    bool drawsBar = false;        // directions 0..3 only
    // Solid fill styles: the bar rectangle, outlined in black for direction 2 only.
    Rect bar;
    bool blackOutline = false;
    // Gradient styles: the background over the whole image, then the bar's own image of
    // barSize placed at barAt.
    Gradient backgroundGradient;
    Gradient barGradient;
    Point barSize;                // x the width, y the height
    Point barAt;
};

// The bar of the value v on an image of width x height with that Style.
BarPlan PlanBar(int64_t v, int64_t minimum, int64_t maximum, uint16_t style, int width, int height,
                uint32_t background, uint32_t foreground);

// The value, minimum and maximum of the bar in slot s from the registers of its area; with the
// 32-bit format a value takes the next word as its high half.
struct BarReading {
    int64_t value = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
};
BarReading ReadBar(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words);

} // namespace gauges
