// The dial gauge (kind 32), the rotating pointer (kind 37) and the arc gauge (kind 44): their
// angles from the registers, and the strokes, fills and texts they are drawn with, in order.
#pragma once

#include "screen_model/font_steps.h"
#include "screen_runtime/gauges/paint_steps.h"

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

// The point at angle degrees (0 left, 90 top, 180 right) and radius factor k of a dial with
// centre (cx, cy) and radius r; radiansPerDegree is the factor the caller's step names.
Point DialPoint(double cx, double cy, double r, double degrees, double k, double radiansPerDegree = 0.01745);

// A value's distance above the minimum, kept within 0..limit.
int64_t DistanceAbove(int64_t value, int64_t minimum, int64_t limit);

// Dial gauge: hint is the angle text drawn last. An empty range, or a scale with too few ticks to
// divide, ends the plan where that division comes, keeping what came before it.
StepPlan PlanMeter(const screen_model::ElementTable &e, size_t s, int width, int height,
                   const registers::WordImage &words, const screen_model::FontSteps &steps, uint8_t fontTableStart,
                   const std::string &hint);

// Rotating pointer for the signed register value tag.
StepPlan PlanHand(const screen_model::ElementTable &e, size_t s, int width, int height, int16_t tag);

// Arc gauge; advances the blink phase in blinkPhase (the image's Tag) and may set Text1 to make
// the next pass draw again. The cache is the new Text1.
StepPlan PlanFan(screen_model::ElementTable &e, size_t s, int width, int height,
                 const registers::WordImage &words, int &blinkPhase);

// The tick label of the dial gauge: value s cut to its first `digits` characters when digits is
// 1..4, and shown with `decimals` places (1..3) in the fixed-point notation of the keypad.
std::string MeterLabel(int64_t value, int digits, int decimals);

} // namespace gauges
