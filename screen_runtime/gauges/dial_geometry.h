// The dial gauge (kind 32), the rotating pointer (kind 37) and the arc gauge (kind 44): their
// angles from the registers, and the strokes, fills and texts they are drawn with, in order.
#pragma once

#include "screen_runtime/gauges/gauge_shapes.h"
#include "screen_model/font_steps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace registers {
class WordImage;
}
namespace screen_model {
struct ElementTable;
}

namespace gauges {

// A line of the given pen width; a width of 0 or 1 is the one-pixel canvas line.
struct Stroke {
    Point from;
    Point to;
    int width = 1;
    uint32_t colour = 0;
    friend bool operator==(const Stroke &, const Stroke &) = default;
};

// A rectangle filled with the brush and, when pen is set, outlined with it.
struct Box {
    Rect rect;
    uint32_t brush = 0;
    std::optional<uint32_t> pen;
    friend bool operator==(const Box &, const Box &) = default;
};

// A picture of the rectangle's size filled by the picture library's gradient, drawn at its place.
struct GradientBox {
    Rect rect;
    int mode = 0;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    friend bool operator==(const GradientBox &, const GradientBox &) = default;
};

// Text in the project code page, drawn without a background with its top-left at `at`.
struct Label {
    Point at;
    std::string text;
    uint32_t colour = 0;
    friend bool operator==(const Label &, const Label &) = default;
};

// A triangle filled and outlined in one colour.
struct Triangle {
    std::array<Point, 3> points;
    int penWidth = 1;
    uint32_t colour = 0;
    friend bool operator==(const Triangle &, const Triangle &) = default;
};

// An ellipse filled without an outline inside the rectangle.
struct Disc {
    Rect rect;
    uint32_t colour = 0;
    friend bool operator==(const Disc &, const Disc &) = default;
};

using DialStep = std::variant<Stroke, Box, GradientBox, Label, Triangle, Disc>;

struct DialPlan {
    // False when the cached angle says the picture is current: nothing is drawn.
    bool draws = false;
    // The text the element keeps to know what was drawn last (the hint or Text1).
    std::string cache;
    // The picture is shown with this colour left out.
    std::optional<uint32_t> transparentKey;
    int fontIndex = 0;        // into the font steps, for the labels
    std::vector<DialStep> steps;
};

// The point at angle degrees (0 left, 90 top, 180 right) and radius factor k of a dial with
// centre (cx, cy) and radius r; radiansPerDegree is the factor the caller's step names.
Point DialPoint(double cx, double cy, double r, double degrees, double k, double radiansPerDegree = 0.01745);

// A value's distance above the minimum, kept within 0..limit.
int64_t DistanceAbove(int64_t value, int64_t minimum, int64_t limit);

// Dial gauge: hint is the angle text drawn last. An empty range, or a scale with too few ticks to
// divide, ends the plan where that division comes, keeping what came before it.
DialPlan PlanMeter(const screen_model::ElementTable &e, size_t s, int width, int height,
                   const registers::WordImage &words, const screen_model::FontSteps &steps, uint8_t fontTableStart,
                   const std::string &hint);

// Rotating pointer for the signed register value tag.
DialPlan PlanHand(const screen_model::ElementTable &e, size_t s, int width, int height, int16_t tag);

// Arc gauge; advances the blink phase in blinkPhase (the image's Tag) and may set Text1 to make
// the next pass draw again. The cache is the new Text1.
DialPlan PlanFan(screen_model::ElementTable &e, size_t s, int width, int height,
                 const registers::WordImage &words, int &blinkPhase);

// The tick label of the dial gauge: value s cut to its first `digits` characters when digits is
// 1..4, and shown with `decimals` places (1..3) in the fixed-point notation of the keypad.
std::string MeterLabel(int64_t value, int digits, int decimals);

} // namespace gauges
