/*
 * Turns a slider's table entry, its size and a value into a SliderPlan of coordinates and colours,
 * without painting anything. PlanSlider expects a finished range, which ReadSliderRange resolves
 * from constants or registers. It picks the axis from the orientation, lets SliderThumbStart turn
 * the value into a pixel along that axis, and builds the thumb and the groove rim from there.
 */
#include "screen_runtime/gauges/slider_geometry.h"

#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"
#include "screen_runtime/gauges/register_words.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

namespace gauges {

namespace {

using drawing::SystemColor;
using drawing::SystemColorValue;

// Formats 1 and 2 are 32 bits, low word first, read as the signed value the refresh pass keeps.
int64_t sliderWord(const registers::WordImage &words, int area, int64_t address, bool wide)
{
    // The cast to int32_t gives the pair its sign before it widens: 0xFFFFFFFF becomes -1, not
    // 4294967295.
    return wide ? int64_t{static_cast<int32_t>(pairAt(words, area, address))} : int64_t{wordAt(words, area, address)};
}

// The tip points up: H = 40 gives R = 10, a body from y = 10 to 35 and the tip at y = 5.
std::array<Point, 5> horizontalThumb(int x, int T, int H)
{
    const int R = H / 4;
    const int bottom = 3 * R + R / 2;
    return {{{x, R}, {x, bottom}, {x + T, bottom}, {x + T, R}, {x + T / 2, R - R / 2}}};
}

// The tip points right: W = 40 gives n = 5 and Q = 25, a body from x = 5 to 30 and the tip at x =
// 35.
std::array<Point, 5> verticalThumb(int y, int T, int W)
{
    const int N = W / 4;
    const int n = N - N / 2;
    const int Q = 2 * N + N / 2;
    return {{{n, y}, {n, y + T}, {n + Q, y + T}, {2 * n + Q, y + T / 2}, {n + Q, y}}};
}

} // namespace

std::optional<int> SliderThumbStart(int length, int thumb, int64_t value, int64_t minimum, int64_t maximum,
                                    bool mirrored)
{
    int64_t span = maximum - minimum;
    if (span < 0)
        span = 10;
    // Must leave here, before the division by span.
    if (span == 0)
        return std::nullopt;
    const int64_t k = thumb / 2;
    // Maps the value to the thumb's centre, which is what gets mirrored. Length 200, thumb 20 and
    // value 25 in 0 to 100 give 170 * 25 / 100 = 42, plus 15 is 57; the start is then 47, or
    // mirrored 143 - 10 = 133.
    int64_t at = (static_cast<int64_t>(length) - thumb - 10) * (value - minimum) / span + k + 5;
    if (mirrored)
        at = length - at;
    at -= k;
    // The upper limit wins on a slider too short for its thumb.
    at = std::max<int64_t>(at, 5);
    // Limits applied in turn may cross, which std::clamp does not allow: length 20 and thumb 20
    // make this one -5.
    at = std::min<int64_t>(at, static_cast<int64_t>(length) - thumb - 5);
    return static_cast<int>(at);
}

std::array<Line, 8> GrooveRim(const Rect &g)
{
    const int l = g.left;
    const int t = g.top;
    const int r = g.right;
    const int b = g.bottom;
    const uint32_t shadow = SystemColorValue(SystemColor::ButtonShadow);
    const uint32_t dark = SystemColorValue(SystemColor::DarkShadow3D);
    const uint32_t scrollBar = SystemColorValue(SystemColor::ScrollBar);
    return {{{{l, t}, {r - 1, t}, shadow},
             {{l, t}, {l, b - 1}, shadow},
             {{l + 1, t + 1}, {r - 2, t + 1}, dark},
             {{l + 1, t + 1}, {l + 1, b - 2}, dark},
             {{l, b - 1}, {r, b - 1}, drawing::kWhite},
             {{r - 1, t}, {r - 1, b - 1}, drawing::kWhite},
             {{l + 1, b - 2}, {r - 1, b - 2}, scrollBar},
             {{r - 2, t + 1}, {r - 2, b - 2}, scrollBar}}};
}

SliderRange ReadSliderRange(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words)
{
    // The low four bits are the format, the rest the area: 0x21 is area 2, format 1, so a 32-bit
    // pair.
    const int area = e.AreaFormat[s] >> 4;
    const int format = e.AreaFormat[s] & 15;
    const bool wide = format == 1 || format == 2;
    SliderRange r;
    // A nonzero option turns the parameter from the limit itself into a register address, cut to
    // 16 bits.
    r.minimum = e.Opt2[s] != 0 ? sliderWord(words, area, e.Param2[s] & 0xFFFF, wide) : e.Param2[s];
    r.maximum = e.Opt3[s] != 0 ? sliderWord(words, area, e.Param1[s] & 0xFFFF, wide) : e.Param1[s];
    return r;
}

SliderPlan PlanSlider(const screen_model::ElementTable &e, size_t s, int width, int height, int64_t value,
                      const SliderRange &range)
{
    SliderPlan p;
    p.width = width;
    p.height = height;
    p.background = static_cast<uint32_t>(e.ForeColor[s]);
    p.outline = static_cast<uint32_t>(e.BackColor[s]);
    const std::string_view colours = e.Text2[s].view();
    p.thumbColour = static_cast<uint32_t>(shell::HexFieldToInt(colours, 1, 6));
    p.grooveColour = static_cast<uint32_t>(shell::HexFieldToInt(colours, 7, 6));
    const int T = e.Style[s];
    const int k = T / 2;
    const auto orientation = static_cast<SliderOrientation>(e.Param3[s]);
    switch (orientation) {
    case SliderOrientation::LeftToRight:
    case SliderOrientation::RightToLeft: {
        const int t = height / 2 - 4;
        // The groove spans the travel of the thumb's centre: width 200 and T = 20 give 15 to 185.
        // It is set even when an empty range leaves no thumb.
        p.groove = Rect{k + 5, t, width - k - 5, t + 8};
        const auto x = SliderThumbStart(width, T, value, range.minimum, range.maximum,
                                        orientation == SliderOrientation::RightToLeft);
        if (x)
            p.thumb = horizontalThumb(*x, T, height);
        break;
    }
    case SliderOrientation::TopToBottom:
    case SliderOrientation::BottomToTop: {
        p.groove = Rect{width / 2 - 4, k + 5, width / 2 + 4, height - k - 5};
        const auto y = SliderThumbStart(height, T, value, range.minimum, range.maximum,
                                        orientation == SliderOrientation::BottomToTop);
        if (y)
            p.thumb = verticalThumb(*y, T, width);
        break;
    }
    default:
        return p;
    }
    p.grooveRim = GrooveRim(*p.groove);
    return p;
}

} // namespace gauges
