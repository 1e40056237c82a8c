/*
 * Computes how a bar graph is drawn, without painting it. ReadBar fetches the value and its limits
 * from registers or from the element's fields. PlanBar splits the style word, has BarLength scale
 * the value to pixels, and lets a placing helper turn that length into a rectangle or an image
 * position. Nothing is kept between calls; the plan's hint lets a caller see whether the length
 * changed.
 */
#include "screen_runtime/gauges/bar_geometry.h"

#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"
#include "screen_runtime/gauges/register_words.h"
#include "shell/registers/register_images.h"

#include <algorithm>

namespace gauges {

namespace {

// n / d rounded half to even, both non-negative and d > 0.
int64_t roundedQuotient(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    // Doubling the remainder compares it with half of d without fractions: 5 / 2 is a tie at the
    // even 2 and stays 2, while 7 / 2 is a tie at 3 and goes to 4.
    const int64_t twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1) != 0))
        return q + 1;
    return q;
}

bool isVertical(int direction) { return direction == 0 || direction == 1; }

Gradient backgroundGradientOf(int direction, int style, uint32_t background)
{
    const int mode = isVertical(direction) ? 1 : 2;
    if (style == 8 || style == 10)
        return {mode, background, drawing::kWhite};
    return {mode, drawing::kWhite, background};
}

Gradient barGradientOf(int direction, int style, uint32_t foreground)
{
    const bool across = style > 9;
    const int mode = isVertical(direction) ? (across ? 1 : 6) : (across ? 2 : 5);
    if (style == 8 || style == 9 || style == 11)
        return {mode, foreground, drawing::kWhite};
    return {mode, drawing::kWhite, foreground};
}

void placeSolidBar(BarPlan &p)
{
    // Up and left bars are anchored at the far edge, so their start moves with the length: H = 100
    // and v = 30 put the up bar on rows 71 to 100.
    const int v = static_cast<int>(p.length);
    const int W = p.width;
    const int H = p.height;
    switch (static_cast<BarDirection>(p.direction)) {
    case BarDirection::Up: p.bar = {1, H - v + 1, W, H}; break;
    case BarDirection::Down: p.bar = {1, 1, W, v}; break;
    case BarDirection::Right: p.bar = {1, 1, v, H}; break;
    case BarDirection::Left: p.bar = {W - v + 1, 1, W, H}; break;
    }
    p.blackOutline = p.direction == static_cast<int>(BarDirection::Right);
}

void placeGradientBar(BarPlan &p)
{
    const int v = static_cast<int>(p.length);
    const int W = p.width;
    const int H = p.height;
    const auto direction = static_cast<BarDirection>(p.direction);
    // The up bar is one column narrower than the down bar.
    p.barSize = isVertical(p.direction) ? Point{direction == BarDirection::Up ? W - 1 : W, v} : Point{v, H};
    p.barAt = direction == BarDirection::Up     ? Point{1, H - v + 1}
              : direction == BarDirection::Left ? Point{W - v + 1, 1}
                                                : Point{1, 1};
}

} // namespace

int64_t BarLength(int64_t value, int64_t minimum, int64_t maximum, int direction, int width, int height)
{
    // Keeps the span at 1 or more, so the division below does not meet zero.
    if (maximum <= minimum)
        maximum = minimum + 1;
    const int64_t span = maximum - minimum;
    // Limited to the range rather than to the maximum itself, so that a range below zero still
    // fills the bar at its maximum.
    const int64_t above = value < minimum ? 0 : std::min(value - minimum, span);
    if (direction < 0 || direction > 3)
        return above;
    const int64_t scale = isVertical(direction) ? height : width;
    if (scale <= 0)
        return 0;
    // Value 75 in 50..150 on an up bar 50 high: 25 * 50 / 100 is 12.5, which rounds to the even
    // 12.
    return std::min(roundedQuotient(above * scale, span), scale);
}

BarPlan PlanBar(int64_t v, int64_t minimum, int64_t maximum, uint16_t style, int width, int height,
                uint32_t background, uint32_t foreground)
{
    BarPlan p;
    p.width = width;
    p.height = height;
    // The high byte is the direction and the low byte the fill: 0x0209 is a right bar with
    // gradient style 9.
    p.direction = style >> 8;
    p.fillStyle = style & 0xFF;
    p.background = background;
    p.foreground = foreground;
    p.length = BarLength(v, minimum, maximum, p.direction, width, height);
    // Set before the early return, so the hint also follows the value when no bar is drawn.
    p.hint = std::to_string(p.length);
    p.drawsBar = p.direction <= 3;
    if (!p.drawsBar)
        return p;
    if (p.fillStyle < kFirstGradientStyle) {
        placeSolidBar(p);
    } else {
        p.backgroundGradient = backgroundGradientOf(p.direction, p.fillStyle, background);
        p.barGradient = barGradientOf(p.direction, p.fillStyle, foreground);
        placeGradientBar(p);
    }
    return p;
}

BarReading ReadBar(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words)
{
    const int area = e.AreaFormat[s] >> 4;
    const bool wide = (e.AreaFormat[s] & 15) == 1;
    BarReading r;
    r.value = unsignedValue(words, area, e.Address[s], wide);
    // Opt1 and Opt3 choose where a limit comes from: a register address in Param3 or Flags, read
    // in the value's own area and width, or a constant in Param1 or Param2.
    r.maximum = e.Opt1[s] != 0 ? unsignedValue(words, area, e.Param3[s], wide) : e.Param1[s];
    r.minimum = e.Opt3[s] != 0 ? unsignedValue(words, area, e.Flags[s], wide) : e.Param2[s];
    return r;
}

} // namespace gauges
