// The pictorial elements: the picture chosen by a value (kind 6), the flow animation (16), the
// drawn shapes (20-24), the tick scale (25) and ellipse (26), the grid (35), and where the moving
// ones stand and whether they show.
#pragma once

#include "screen_runtime/gauges/paint_steps.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace registers {
class WordImage;
class BitImage;
}
namespace screen_model {
struct ElementTable;
}

namespace gauges {

inline constexpr int kMaxPictures = 32;

// The picture numbers of a picture-by-value element: AreaFormat of them (at most 32), three hex
// digits each, the first 16 in Text1 and the rest in Text2; an entry that is no hex number is 0.
std::vector<int> PictureList(const screen_model::ElementTable &e, size_t s);

// The entry a value shows: the value itself, at most the last entry. None for an empty list.
std::optional<size_t> PictureIndex(uint32_t value, size_t count);

// Where a moving element stands and whether a visibility bit shows it.
struct Placement {
    int left = 0;
    int top = 0;
    std::optional<bool> visible;     // not set: no visibility bit
    friend bool operator==(const Placement &, const Placement &) = default;
};

// Offsets from words Param1 (with Opt1) and Param2 (with Opt2) of area, taken as signed 16-bit.
Placement PlaceElement(const screen_model::ElementTable &e, size_t s, int area, const registers::WordImage &words);
// The picture by value: area Style div 16, visible while bit Param3 is 1 with Flags bit 4.
Placement PlacePicture(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words,
                       const registers::BitImage &bits);
// Shapes and the ellipse: area Flags bits 4-7, visible while bit Address is 1 with Opt3.
Placement PlaceShape(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words,
                     const registers::BitImage &bits);

// The blocks' starts along a flow track of length L in phase 0..2, mirrored for the leftward and
// upward directions; empty without blocks.
struct FlowBlocks {
    int length = 0;             // d
    std::vector<int> starts;
};
FlowBlocks FlowBlockStarts(int trackLength, int blocks, int phase, int direction);

StepPlan PlanFlow(const screen_model::ElementTable &e, size_t s, int width, int height, int phase);
// Kinds 20 to 24; the pipe elbow (28) draws its own picture after the same first fill.
StepPlan PlanShape(const screen_model::ElementTable &e, size_t s, int width, int height);
StepPlan PlanScale(const screen_model::ElementTable &e, size_t s, int width, int height);
StepPlan PlanEllipse(const screen_model::ElementTable &e, size_t s, int width, int height);
StepPlan PlanGrid(const screen_model::ElementTable &e, size_t s, int width, int height);

} // namespace gauges
