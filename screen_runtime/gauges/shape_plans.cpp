/*
 * Reads an element's packed fields and turns them into placements, picture choices and ordered
 * paint steps for flow tracks, boxes, scales, ellipses and grids. The plan functions are
 * independent of each other and only append steps, so the order of the appends decides what ends
 * up on top. Placement and visibility are the parts that read registers; the step plans depend on
 * the element, the size and, for the flow, a phase. Scale and ellipse begin with a key-coloured
 * box so that whatever they leave uncovered is not shown.
 */
#include "screen_runtime/gauges/shape_plans.h"

#include "screen_runtime/gauges/element_fields.h"
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"
#include "screen_runtime/gauges/register_words.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <cmath>

namespace gauges {

namespace {

using detail::colourField;
using detail::roundi;

using drawing::SystemColor;
using drawing::SystemColorValue;

// Reads the word as two's complement so that an offset can move an element left or up: 0xFFFB
// becomes -5.
int signedWord(const registers::WordImage &words, int area, int64_t address)
{
    return static_cast<int16_t>(wordAt(words, area, address));
}

bool vertical(int direction) { return direction == 2 || direction == 3; }

// The scale and the ellipse start on the whole image in a key colour that they do not draw.
StepPlan keyedPlan(const screen_model::ElementTable &e, size_t s, int W, int H, std::initializer_list<uint32_t> drawn)
{
    StepPlan plan;
    plan.draws = true;
    const uint32_t key = drawing::KeyColourApart(
        drawing::KeyCandidate(static_cast<uint32_t>(e.ForeColor[s]), static_cast<uint32_t>(e.BackColor[s])), drawn);
    plan.transparentKey = key;
    // Brush and pen both take the key, so the frame of this box disappears together with its
    // inside.
    plan.steps.emplace_back(Box{{0, 0, W, H}, key, key});
    return plan;
}

} // namespace

std::vector<int> PictureList(const screen_model::ElementTable &e, size_t s)
{
    const int count = std::min<int>(e.AreaFormat[s], kMaxPictures);
    std::vector<int> list;
    for (int j = 1; j <= count; ++j) {
        const bool first = j <= 16;
        // Each entry is three hex digits. Text1 holds the first sixteen, the last at position 46;
        // entry 17 then starts at position 3 * 17 - 50 = 1 of Text2.
        list.push_back(shell::HexFieldToInt(first ? e.Text1[s].view() : e.Text2[s].view(),
                                            first ? 3 * j - 2 : 3 * j - 50, 3));
    }
    return list;
}

std::optional<size_t> PictureIndex(uint32_t value, size_t count)
{
    // Tested first because count - 1 would wrap round for an empty list. Otherwise a value past
    // the end picks the last picture: 9 with 4 pictures gives index 3.
    if (count == 0)
        return std::nullopt;
    return std::min<size_t>(value, count - 1);
}

Placement PlaceElement(const screen_model::ElementTable &e, size_t s, int area, const registers::WordImage &words)
{
    // visible stays unset here, which differs from false: it is filled in by the callers only when
    // the element ties its visibility to a bit.
    Placement p{e.Left[s], e.Top[s], std::nullopt};
    if (e.Opt1[s] != 0)
        p.left += signedWord(words, area, e.Param1[s]);
    if (e.Opt2[s] != 0)
        p.top += signedWord(words, area, e.Param2[s]);
    return p;
}

Placement PlacePicture(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words,
                       const registers::BitImage &bits)
{
    Placement p = PlaceElement(e, s, e.Style[s] >> 4, words);
    // The register area comes from Style here, leaving this Flags bit free to switch the
    // visibility on; in PlaceShape the same bit is part of the area number and Opt3 is the switch.
    if ((e.Flags[s] & 0x10) != 0)
        p.visible = bits.read(0, e.Param3[s]) == 1;
    return p;
}

Placement PlaceShape(const screen_model::ElementTable &e, size_t s, const registers::WordImage &words,
                     const registers::BitImage &bits)
{
    Placement p = PlaceElement(e, s, (e.Flags[s] >> 4) & 15, words);
    if (e.Opt3[s] != 0)
        p.visible = bits.read(0, e.Address[s]) == 1;
    return p;
}

FlowBlocks FlowBlockStarts(int trackLength, int blocks, int phase, int direction)
{
    FlowBlocks f;
    if (blocks <= 0)
        return f;
    // A block takes two thirds of its share of the track and the gap half a block. A track of 120
    // with 4 blocks gives d = 20 and a pitch of 30. The share is truncated before it is scaled, so
    // 100 with 3 blocks gives 33 and then 22.
    const int d = trackLength / blocks * 2 / 3;
    f.length = d;
    // The phases move the row by about a third of the pitch. With d = 20 the first block starts at
    // 1, 11 or 21, and going back to phase 0 looks like one more step, as its second block starts
    // at 31.
    const int start = phase == 1 ? d / 2 + 1 : phase == 2 ? d + 1 : 1;
    for (int k = 0; k < blocks; ++k) {
        const int p = start + (d + d / 2) * k;
        // Directions 0 and 2 mirror the position, so the blocks travel towards the start of the
        // track: 1 on a track of 120 with d = 20 becomes 99.
        f.starts.push_back(direction == 0 || direction == 2 ? trackLength - p - d : p);
    }
    return f;
}

StepPlan PlanFlow(const screen_model::ElementTable &e, size_t s, int width, int height, int phase)
{
    StepPlan plan;
    const int direction = e.Param3[s];
    const bool up = vertical(direction);
    const FlowBlocks blocks = FlowBlockStarts(up ? height : width, e.Param4[s], phase, direction);
    // With no blocks the plan is returned with draws still false, so not even the track is
    // planned.
    if (blocks.starts.empty())
        return plan;
    plan.draws = true;
    const int W = width;
    const int H = height;
    const int d = blocks.length;
    const uint32_t track = colourField(e, s, 1);
    const auto back = static_cast<uint32_t>(e.BackColor[s]);
    if (e.Flags[s] == 0) {
        plan.steps.emplace_back(Box{{0, 0, W, H}, track, track});
        // The blocks keep one pixel off the long sides, where the track colour stays visible as an
        // edge.
        for (const int p : blocks.starts)
            plan.steps.emplace_back(Box{up ? Rect{1, p, W - 1, p + d} : Rect{p, 1, p + d, H - 1}, back, back});
    } else {
        const int mode = up ? 6 : 5;
        plan.steps.emplace_back(GradientBox{{0, 0, W, H}, mode, track, colourField(e, s, 7)});
        for (const int p : blocks.starts)
            plan.steps.emplace_back(GradientBox{up ? Rect{1, p, W - 1, p + d} : Rect{p, 1, p + d, H - 1}, mode, back,
                                                static_cast<uint32_t>(e.ForeColor[s])});
    }
    // Added after the blocks, and without a brush, so that the frame lies over them and leaves the
    // inside untouched.
    if (e.Opt1[s] != 0)
        plan.steps.emplace_back(Box{{0, 0, W, H}, std::nullopt, colourField(e, s, 13)});
    return plan;
}

StepPlan PlanShape(const screen_model::ElementTable &e, size_t s, int width, int height)
{
    StepPlan plan;
    plan.draws = true;
    const int W = width;
    const int H = height;
    const int kind = e.Kind[s];
    const auto back = static_cast<uint32_t>(e.BackColor[s]);
    const auto fore = static_cast<uint32_t>(e.ForeColor[s]);
    const bool transparent = (e.Flags[s] & 1) != 0;
    if (transparent)
        plan.transparentKey = back;
    plan.steps.emplace_back(Box{{0, 0, W, H}, back, fore});
    // The gradient covers the whole box, frame included. It is left out for a transparent shape,
    // whose plain fill in the key colour is what makes the inside vanish.
    if (kind != screen_model::ekConduit && e.AreaFormat[s] != 0 && !transparent)
        plan.steps.emplace_back(GradientBox{{0, 0, W, H}, e.AreaFormat[s], fore, back});
    const uint32_t shadow = SystemColorValue(SystemColor::ButtonShadow);
    const uint32_t darkShadow = SystemColorValue(SystemColor::DarkShadow3D);
    // The rings follow the fill because they replace the three outermost pixel lines. Dark at the
    // top left and light at the bottom right looks sunken; the raised box swaps the two.
    if (kind == screen_model::ekSunkenBox) {
        AddRing(plan.steps, W, H, 0, shadow, drawing::kWhite);
        AddRing(plan.steps, W, H, 1, darkShadow, fore);
        AddRing(plan.steps, W, H, 2, drawing::kBlack, fore);
    } else if (kind == screen_model::ekRaisedBox) {
        AddRing(plan.steps, W, H, 0, fore, drawing::kBlack);
        AddRing(plan.steps, W, H, 1, fore, darkShadow);
        AddRing(plan.steps, W, H, 2, drawing::kWhite, shadow);
    }
    return plan;
}

StepPlan PlanScale(const screen_model::ElementTable &e, size_t s, int width, int height)
{
    const auto pen = static_cast<uint32_t>(e.ForeColor[s]);
    StepPlan plan = keyedPlan(e, s, width, height, {pen});
    const int W = width;
    const int H = height;
    const int side = e.Param3[s];
    const bool across = side == 2 || side == 3;   // ticks run across a vertical baseline
    const auto line = [&](int fromX, int fromY, int toX, int toY) {
        plan.steps.emplace_back(Stroke{{fromX, fromY}, {toX, toY}, 1, pen});
    };
    if ((e.Flags[s] & 1) == 0) {
        switch (side) {
        case 0: line(0, 0, W - 1, 0); break;
        case 1: line(0, H - 1, W - 1, H - 1); break;
        case 2: line(0, 0, 0, H - 1); break;
        case 3: line(W - 1, 0, W - 1, H - 1); break;
        default: break;
        }
    }
    const int c = e.Address[s];
    // A single tick has no interval and would divide by zero below, so only the baseline remains.
    if (c - 1 == 0 || side < 0 || side > 3)
        return plan;
    // Counts the short ticks including those under the long ones: c = 5 with 4 between each pair
    // gives 5 + 4 * 4 = 21 ticks, hence 20 intervals, and every fifth one falls on a long tick.
    const int t = c + e.AreaFormat[s] * (c - 1);
    const int span = across ? H - 1 : W - 1;
    const int depth = across ? W - 1 : H - 1;
    for (int i = 0; i < c; ++i) {
        const int at = roundi(static_cast<double>(span) * i / (c - 1));
        if (across)
            line(0, at, depth, at);
        else
            line(at, 0, at, depth);
    }
    if (t - 1 == 0)
        return plan;
    // The short ticks reach from the baseline to the middle.
    const bool fromFar = side == 1 || side == 3;
    const int from = fromFar ? depth / 2 : 0;
    const int to = fromFar ? depth : depth / 2;
    for (int j = 0; j < t; ++j) {
        const int at = roundi(static_cast<double>(span) * j / (t - 1));
        if (across)
            line(from, at, to, at);
        else
            line(at, from, at, to);
    }
    return plan;
}

StepPlan PlanEllipse(const screen_model::ElementTable &e, size_t s, int width, int height)
{
    const bool filled = (e.Flags[s] & 1) == 0;
    const auto fore = static_cast<uint32_t>(e.ForeColor[s]);
    const auto back = static_cast<uint32_t>(e.BackColor[s]);
    // An unfilled ellipse does not draw the back colour, so the key need not keep clear of it.
    StepPlan plan = filled ? keyedPlan(e, s, width, height, {fore, back}) : keyedPlan(e, s, width, height, {fore});
    plan.steps.emplace_back(Ellipse{{0, 0, width, height},
                                    filled ? std::optional<uint32_t>(static_cast<uint32_t>(e.BackColor[s]))
                                           : std::nullopt,
                                    e.Param5[s], static_cast<uint32_t>(e.ForeColor[s])});
    return plan;
}

StepPlan PlanGrid(const screen_model::ElementTable &e, size_t s, int width, int height)
{
    StepPlan plan;
    plan.draws = true;
    const int W = width;
    const int H = height;
    const int p = e.Style[s];
    if (e.Flags[s] == 0) {
        // Keeps a wide pen inside the element.
        const int c = (p - 1) / 2;
        // An even pen has one pixel more on one side of its centre, and the top left gives way for
        // it: p = 4 gives c = 1 and edge = 2, while p = 3 gives 1 for both.
        const int edge = c + (p - 1) % 2;
        plan.steps.emplace_back(Box{{edge, edge, W - c, H - c}, static_cast<uint32_t>(e.BackColor[s]),
                                    static_cast<uint32_t>(e.Param1[s]) & 0xFFFFFF, p});
    }
    const auto pen = static_cast<uint32_t>(e.ForeColor[s]);
    const int rows = e.Address[s];
    const int columns = e.AreaFormat[s];
    // Only inner lines are drawn, so 4 rows need 3 of them, and a count of 0 or 1 never reaches
    // the division. Multiplying before dividing keeps rounding errors from adding up: a height of
    // 100 in 3 rows gives 33 and 66.
    for (int i = 1; i < rows; ++i)
        plan.steps.emplace_back(Stroke{{0, H * i / rows}, {W, H * i / rows}, p, pen});
    for (int i = 1; i < columns; ++i)
        plan.steps.emplace_back(Stroke{{W * i / columns, 0}, {W * i / columns, H}, p, pen});
    return plan;
}

} // namespace gauges
