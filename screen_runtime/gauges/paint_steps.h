// The steps a renderer's plan is made of: strokes, boxes, gradients, texts and filled shapes in the
// element image's coordinates and under its canvas rules, with colours as 0x00BBGGRR.
#pragma once

#include "screen_runtime/gauges/gauge_shapes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gauges {

// A line of the given pen width; a width of 0 or 1 is the one-pixel canvas line. The style is the
// platform's pen style number: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear.
struct Stroke {
    Point from;
    Point to;
    int width = 1;
    uint32_t colour = 0;
    int style = 0;
    friend bool operator==(const Stroke &, const Stroke &) = default;
};

// A rectangle filled with the brush and outlined with the pen, either left out when not set. A
// pen wider than one is centred on the outline.
struct Box {
    Rect rect;
    std::optional<uint32_t> brush;
    std::optional<uint32_t> pen;
    int penWidth = 1;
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

// Text in the project code page, drawn without a background with its top-left at `at`, in font
// number `font` of those the plan is painted with.
struct Label {
    Point at;
    std::string text;
    uint32_t colour = 0;
    int font = 0;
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

// An ellipse inside the rectangle, outlined with the pen and filled with the brush in one of the
// platform's brush styles 0..7, or not filled.
struct Ellipse {
    Rect rect;
    std::optional<uint32_t> brush;
    int brushStyle = 0;
    uint32_t pen = 0;
    friend bool operator==(const Ellipse &, const Ellipse &) = default;
};

using PaintStep = std::variant<Stroke, Box, GradientBox, Label, Triangle, Disc, Ellipse>;

// What a renderer draws, in order, and how the element image shows it.
struct StepPlan {
    // False when the cached value says the picture is current: nothing is drawn.
    bool draws = false;
    // The text the element keeps to know what was drawn last (the hint or Text1).
    std::string cache;
    // The picture is shown with this colour left out.
    std::optional<uint32_t> transparentKey;
    int fontIndex = 0;        // into the font steps, for the labels
    std::vector<PaintStep> steps;
};

} // namespace gauges

namespace gauges {

// Ring k (0 outer) of a bevel over W x H as four strokes: top and left in one colour, bottom
// and right in the other, as the element rims draw them. The bottom line may start further
// left than the ring.
void AddRing(std::vector<PaintStep> &steps, int W, int H, int k, uint32_t topLeft, uint32_t bottomRight);
void AddRing(std::vector<PaintStep> &steps, int W, int H, int k, uint32_t topLeft, uint32_t bottomRight,
             int bottomStart);

} // namespace gauges
