// The points, rectangles and lines the bar, slider and seven-segment plans are made of, in the
// element image's coordinates and under its canvas rules.
#pragma once

#include <cstdint>

namespace gauges {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

// Covers columns left..right-1 and rows top..bottom-1.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// Leaves out its end point. The colour is 0x00BBGGRR.
struct Line {
    Point from;
    Point to;
    uint32_t colour = 0;
    friend bool operator==(const Line &, const Line &) = default;
};

} // namespace gauges
