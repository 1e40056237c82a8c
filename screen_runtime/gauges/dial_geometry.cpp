/*
 * Works out angles from register values and lists the strokes, boxes and texts for three round
 * gauges. PlanMeter and PlanFan compare the new position with the text of the last one and return
 * early when nothing moved; PlanHand plans afresh on each call. Steps are painted in list order,
 * so later ones cover earlier ones, and the layout depends on that. PlanMeter hands its scale work
 * to MeterScale. PlanFan alone changes the element: it keeps its last position in Text1, and its
 * blink count in the caller's blinkPhase.
 */
#include "screen_runtime/gauges/dial_geometry.h"

#include "screen_runtime/gauges/element_fields.h"
#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"
#include "screen_runtime/gauges/register_words.h"
#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>
#include <numbers>

namespace gauges {

namespace {

using detail::colourField;
using detail::roundi;
using detail::flagAt;
using detail::hexField;

using drawing::SystemColor;
using drawing::SystemColorValue;

constexpr uint32_t kBevelGrey = 0xD1D8DA;   // RGB 218, 216, 209 as 0x00BBGGRR

// The shortest text that reads back as the same angle: "90", "65.5".
std::string angleText(double degrees)
{
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), degrees).ptr;
    return {text.data(), end};
}

// The dial gauge's steps 5 to 14 once the face is laid; false where a division by a zero
// interval count ends the drawing.
struct MeterScale {
    const screen_model::ElementTable &e;
    size_t s;
    int W;
    int H;
    double D;
    int F;
    const screen_model::FontSteps &fonts;
    int font;
    StepPlan &plan;

    uint32_t tickColour() const { return colourField(e, s, 15); }
    Point at(double degrees, double k, double perDegree = 0.01745) const
    {
        return DialPoint(D, D, D, degrees, k, perDegree);
    }

    // AreaFormat counts the ticks, so n is the number of gaps: 5 ticks give n = 4 and angles 30,
    // 60, 90, 120 and 150. A single tick leaves no gap to divide by, and false tells PlanMeter to
    // stop.
    bool majorTicks()
    {
        const int n = e.AreaFormat[s] - 1;
        if (n == 0)
            return false;
        const bool labels = flagAt(e, s, 37);
        const int digits = hexField(e, s, 38, 1);
        const int decimals = hexField(e, s, 39, 1);
        const int last = hexField(e, s, 40, 4);
        const int first = hexField(e, s, 44, 4);
        const int charWidth = fonts.CharWidths[static_cast<size_t>(font)];
        const int charHeight = fonts.CharHeights[static_cast<size_t>(font)];
        for (int j = 0; j <= n; ++j) {
            const double alpha = j * 120.0 / n + 30;
            const Point outer = at(alpha, 0.8);
            plan.steps.emplace_back(Stroke{outer, at(alpha, 0.7), 2, tickColour()});
            if (!labels)
                continue;
            // Interpolates between the first and last label: from 0 to 100 with n = 4, j = 1 shows
            // 25. In the default rounding mode nearbyint takes ties to even, so 2.5 shows 2.
            const auto value = static_cast<int64_t>(std::nearbyint(static_cast<double>(last - first) * j / n + first));
            std::string text = MeterLabel(value, digits, decimals);
            const int w = static_cast<int>(text.size()) * charWidth;
            // Labels left of the top shift by two thirds of their width, the others by one third:
            // a 16 pixel text moves 11 or 5 pixels.
            const int o = alpha >= 90 ? roundi(w / 3.0) : roundi(w / 1.5);
            plan.steps.emplace_back(Label{{outer.x - o, outer.y - charHeight}, std::move(text), tickColour()});
        }
        return true;
    }

    bool minorTicks()
    {
        // Param5 is the number of small ticks between two large ones. With 5 large ticks and
        // Param5 = 4, J is 4 * 4 + 5 = 21, which spaces them 6 degrees apart, and each fifth step
        // falls on a large tick.
        const int J = e.Param5[s] * (e.AreaFormat[s] - 1) + e.AreaFormat[s];
        if (J - 1 == 0)
            return false;
        for (int j = 0; j < J; ++j) {
            const double alpha = j * 120.0 / (J - 1) + 30;
            plan.steps.emplace_back(Stroke{at(alpha, 0.75), at(alpha, 0.7), 1, tickColour()});
        }
        return true;
    }

    void arcLine()
    {
        // The two ends almost coincide, so each stroke is in effect a dot as wide as its pen; one
        // per degree forms the arc.
        for (int alpha = 30; alpha <= 150; ++alpha)
            plan.steps.emplace_back(Stroke{at(alpha, 0.701), at(alpha, 0.7), roundi(W * 0.01), tickColour()});
    }

    void zones()
    {
        // Both fields are percentages of the 120 degree sweep, the second counted back from the
        // end: 20 and 10 give 54 and 138, and the angles from 54 to 138 keep the tick colour.
        // Where the zones overlap, the low colour wins.
        const int lowEnd = roundi(hexField(e, s, 33, 2) * 120 / 100.0 + 30);
        const int highStart = roundi((12000 - hexField(e, s, 35, 2) * 120) / 100.0 + 30);
        const int width = roundi(W * 0.01) + 1;
        for (int alpha = 30; alpha <= 150; ++alpha) {
            const uint32_t colour = alpha < lowEnd      ? colourField(e, s, 21)
                                    : alpha > highStart ? colourField(e, s, 27)
                                                        : tickColour();
            plan.steps.emplace_back(Stroke{at(alpha, 0.631), at(alpha, 0.63), width, colour});
        }
    }

    void needles(double theta)
    {
        // For W = 200, F is 76 and the pivot is (100, 101), close to the dial's centre but below
        // the visible face. lowerPanelAndBevels later covers this end of the needles.
        const Point pivot{W / 2, F + roundi(F * 0.333)};
        if (e.Opt2[s] != 0) {
            const double mark = hexField(e, s, 7, 2) * 120 / 100.0 + 30;
            plan.steps.emplace_back(Stroke{pivot, at(mark, 0.8, 0.0175), 2, colourField(e, s, 9)});
        }
        plan.steps.emplace_back(Stroke{pivot, at(theta, 0.8, 0.0175), 2, colourField(e, s, 1)});
    }

    void title()
    {
        const std::string_view text = e.Text1[s].view();
        const int charWidth = fonts.CharWidths[static_cast<size_t>(font)];
        const int x = W / 2 - roundi(static_cast<double>(text.size()) * charWidth * 0.5);
        plan.steps.emplace_back(Label{{x, roundi(F * 0.8)}, std::string(text), tickColour()});
    }

    // Has to follow needles(), whose lower ends the panel hides; the rings come after the panel so
    // that it does not paint over them.
    void lowerPanelAndBevels()
    {
        const auto back = static_cast<uint32_t>(e.BackColor[s]);
        const int F2 = W / 3 + 19;
        plan.steps.emplace_back(Box{{3, F2, W - 3, H - 3}, back, back});
        plan.steps.emplace_back(GradientBox{{3, F2, 3 + W - 6, F2 + H - F2 - 3}, 2, back, drawing::kWhite});
        const uint32_t darkShadow = SystemColorValue(SystemColor::DarkShadow3D);
        const uint32_t shadow = SystemColorValue(SystemColor::ButtonShadow);
        AddRing(plan.steps, W, H, 0, kBevelGrey, drawing::kBlack, 0);
        AddRing(plan.steps, W, H, 1, drawing::kWhite, darkShadow, 1);
        AddRing(plan.steps, W, H, 2, drawing::kWhite, shadow, 2);
        // The value F had in PlanMeter before 15 was taken off; change both together or the inner
        // rim no longer fits the face.
        const int faceHeight = W / 3 + 25;
        AddRing(plan.steps, W, faceHeight, 6, shadow, drawing::kWhite, 5);
        AddRing(plan.steps, W, faceHeight, 7, darkShadow, drawing::kWhite, 7);
        AddRing(plan.steps, W, faceHeight, 8, drawing::kBlack, kBevelGrey, 8);
    }
};

} // namespace

Point DialPoint(double cx, double cy, double r, double degrees, double k, double radiansPerDegree)
{
    // Screen rows grow downward, so subtracting the sine lifts the point: centre (100, 100), r =
    // 100, k = 0.8 and 90 degrees give (100, 20).
    const double a = degrees * radiansPerDegree;
    return {roundi(cx - k * r * std::cos(a)), roundi(cy - k * r * std::sin(a))};
}

int64_t DistanceAbove(int64_t value, int64_t minimum, int64_t limit)
{
    return value < minimum ? 0 : std::min(value - minimum, limit);
}

std::string MeterLabel(int64_t value, int digits, int decimals)
{
    // The cut counts characters, the sign included: at 3 digits -1234 becomes -12 and 12345
    // becomes 123.
    std::string text = std::to_string(value);
    if (digits >= 1 && digits <= 4 && text.size() > static_cast<size_t>(digits))
        text.resize(static_cast<size_t>(digits));
    // A cut that leaves only the sign reads back as no number: the label shows 0.
    int64_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    if (decimals >= 1 && decimals <= 3)
        return numeric_keypad::FormatDecimal(std::to_string(n), decimals);
    return std::to_string(n);
}

StepPlan PlanMeter(const screen_model::ElementTable &e, size_t s, int width, int height,
                   const registers::WordImage &words, const screen_model::FontSteps &steps, uint8_t fontTableStart,
                   const std::string &hint)
{
    StepPlan plan;
    const int64_t value = wordAt(words, e.Param2[s] & 0xFF, e.Address[s]);
    const int64_t minimum = e.Style[s];
    const int64_t maximum = e.Param3[s];
    if (maximum == minimum)
        return plan;
    const int64_t r = DistanceAbove(value, minimum, maximum);
    // Maps the range to 30..150 degrees: 50 in 0..200 gives 60. The distance is limited by the
    // maximum, not by the range, so the cap at 150 matters: 150 in 20..100 gives 100 * 120 / 80 +
    // 30 = 180 before it.
    const double theta = std::min(static_cast<double>(r) * 120 / static_cast<double>(maximum - minimum) + 30, 150.0);
    plan.cache = angleText(theta);
    if (plan.cache == hint)
        return plan;
    plan.draws = true;

    const int W = width;
    const int H = height;
    const auto back = static_cast<uint32_t>(e.BackColor[s]);
    const auto face = static_cast<uint32_t>(e.ForeColor[s]);
    plan.steps.emplace_back(Box{{0, 0, W, H}, back, drawing::kBlack, 1});
    int F = W / 3 + 25;
    if (const int mode = hexField(e, s, 48, 1); mode != 0)
        plan.steps.emplace_back(GradientBox{{6, 6, 6 + W - 12, 6 + F - 13}, mode, face, drawing::kWhite});
    else
        plan.steps.emplace_back(Box{{6, 6, W - 6, F - 7}, face, drawing::kBlack});
    F -= 15;

    const int B = W + W / 2;
    plan.fontIndex = screen_model::ClampFontIndex(fontTableStart - 1 + (W >= 361 ? 1 : 0));
    MeterScale scale{e, s, W, H, B * 0.333, F, steps, plan.fontIndex, plan};
    // Stopping here keeps the box, the face and the ticks planned so far, with no needle.
    if (!scale.majorTicks() || !scale.minorTicks())
        return plan;
    if (e.Opt1[s] != 0)
        scale.arcLine();
    if (e.Opt3[s] != 0)
        scale.zones();
    scale.needles(theta);
    scale.title();
    scale.lowerPanelAndBevels();
    return plan;
}

StepPlan PlanHand(const screen_model::ElementTable &e, size_t s, int width, int height, int16_t tag)
{
    StepPlan plan;
    plan.draws = true;
    // A hub that brightens toward its centre: discs of radius h down to 0.
    const int h = e.Param3[s] & 0xFF;
    std::vector<uint32_t> hubColours;
    uint32_t hub = static_cast<uint32_t>(e.ForeColor[s]);
    for (int k = h; h > 0 && k >= 0; --k) {
        hub = drawing::ScaleColor(hub, 1.2);
        hubColours.push_back(hub);
    }
    // Black, unless the pointer or its hub is drawn in it: a black pointer or hub would vanish.
    const auto pointer = static_cast<uint32_t>(e.BackColor[s]);
    // Must hold each pointer shade used below, the two scaled ones included; a shade missing here
    // could equal the key and turn transparent.
    std::vector<uint32_t> drawn{pointer, drawing::ScaleColor(pointer, 0.5), drawing::ScaleColor(pointer, 0.7)};
    drawn.insert(drawn.end(), hubColours.begin(), hubColours.end());
    const uint32_t key = drawing::KeyColourApart(drawing::kBlack, drawn);
    plan.transparentKey = key;
    plan.steps.emplace_back(Box{{0, 0, width, height}, key, std::nullopt});
    const int64_t minimum = e.Param2[s];
    const int64_t maximum = e.Param1[s];
    // The box in the key colour is already planned, so an empty range clears the old pointer.
    if (maximum == minimum)
        return plan;
    const int cx = width / 2;
    const int cy = height / 2;
    const double Rs = std::min(cx, cy) - 5;
    const double f = static_cast<int16_t>(e.Flags[s]);
    const double g = static_cast<int16_t>(e.Param4[s]);
    const double L = std::sqrt(f * f + g * g);
    // f and g place the pointer's shoulders: at theta 0, f = 3 and g = 4 give L = 5 and the points
    // (cx + 3, cy + 4) and (cx - 3, cy + 4), with the tip S straight up.
    const double beta = f == 0 ? -std::numbers::pi / 2 : -std::atan2(g, f);

    const int64_t r = DistanceAbove(tag, minimum, maximum);
    double q = static_cast<double>(r) * 360 / static_cast<double>(maximum - minimum) + static_cast<int16_t>(e.Style[s]);
    // Angles grow counterclockwise here, so 360 - q makes the pointer run clockwise: a quarter of
    // the range with Style 0 gives 270, and the tip points right instead of left.
    if (e.Opt2[s] == 0)
        q = 360 - q;
    const double theta = q * 0.0174532925;
    const auto point = [&](double rho, double phi) {
        return Point{roundi(cx + rho * std::cos(phi)), roundi(cy - rho * std::sin(phi))};
    };
    const double pi = std::numbers::pi;
    const Point T1 = point(L, theta + beta);
    const Point S = point(Rs, theta + pi / 2);
    const Point T2 = point(L, pi - beta + theta);
    const Point A = point(e.Param5[s], theta + pi / 2 + pi);
    const Point C{cx, cy};
    // Param3 packs two values: 0x0205 is pen width 2 and hub radius 5.
    const int pen = e.Param3[s] >> 8;
    const auto colour = static_cast<uint32_t>(e.BackColor[s]);
    const uint32_t half = drawing::ScaleColor(colour, 0.5);
    const uint32_t light = drawing::ScaleColor(colour, 0.7);
    plan.steps.emplace_back(Triangle{{C, T1, S}, pen, half});
    plan.steps.emplace_back(Triangle{{C, T2, S}, pen, colour});
    plan.steps.emplace_back(Triangle{{C, T2, T1}, pen, light});
    plan.steps.emplace_back(Triangle{{T2, T1, A}, pen, light});
    // Largest disc first, so the smaller ones stay visible on top; entry h - k is the colour made
    // for radius k.
    for (int k = h; h > 0 && k >= 0; --k)
        plan.steps.emplace_back(Disc{{cx - k, cy - k, cx + k, cy + k}, hubColours[static_cast<size_t>(h - k)]});
    return plan;
}

StepPlan PlanFan(screen_model::ElementTable &e, size_t s, int width, int height,
                 const registers::WordImage &words, int &blinkPhase)
{
    StepPlan plan;
    const int a0 = static_cast<int16_t>(e.Param3[s]);
    const int a1 = static_cast<int16_t>(e.Style[s]);
    const int q = a1 - a0;
    const int area = e.AreaFormat[s] >> 4;
    const bool wide = (e.AreaFormat[s] & 15) == 1;
    const int64_t value = unsignedValue(words, area, e.Address[s], wide);
    const int64_t minimum = e.Opt3[s] != 0 ? unsignedValue(words, area, e.Param2[s] & 0xFFFF, wide) : e.Param2[s];
    int64_t maximum = e.Opt2[s] != 0 ? unsignedValue(words, area, e.Param1[s] & 0xFFFF, wide) : e.Param1[s];
    if (minimum >= maximum)
        maximum = minimum + 1;
    const int64_t v = DistanceAbove(value, minimum, maximum - minimum);
    // p is the filled part in whole degrees: with a sweep of 180, 50 in 0..200 gives 45.
    int p = std::min(roundi(static_cast<double>(v) * q / static_cast<double>(maximum - minimum)), q);

    const int high = e.Flags[s] >> 8;
    const int low = e.Flags[s] & 0xFF;
    // The thresholds are percentages of the sweep: Flags 0x5A14 with q = 180 gives the high state
    // from 162 degrees and the low state up to 36. The high test comes first and wins when both
    // hold. It has to run before blinking sets p to 0.
    const int state = p >= high * q / 100.0 ? 2 : p <= low * q / 100.0 ? 1 : 0;
    if (e.Hot[s] != 0 && state != 0) {
        // One cycle is 20 passes: when the state blinks, p is 0 on passes 1 to 9 and the arc
        // disappears, and on 10 to 20 it shows.
        ++blinkPhase;
        const bool blinks = flagAt(e, s, state == 2 ? 19 : 20);
        if (blinkPhase < 10 && blinks)
            p = 0;
        // "**" equals no number, so the comparison below fails and the gauge is drawn in this pass
        // even if p is unchanged.
        if ((blinkPhase == 10 || blinkPhase == 20) && blinks)
            e.Text1[s].assign("**");
        if (blinkPhase >= 20)
            blinkPhase = 0;
    }
    plan.cache = std::to_string(p);
    if (plan.cache == e.Text1[s].view())
        return plan;
    e.Text1[s].assign(plan.cache);
    plan.draws = true;
    // White, unless the arc, its ring or its ticks are drawn in it.
    const uint32_t key = drawing::KeyColourApart(
        drawing::kWhite, {static_cast<uint32_t>(e.ForeColor[s]), static_cast<uint32_t>(e.BackColor[s]),
                          colourField(e, s, 1), colourField(e, s, 7), colourField(e, s, 13)});
    plan.transparentKey = key;

    const int W = width;
    const int G = W / 2;
    // An arc from 180 to 360 lies below its centre, so the centre moves up to row 0: for W = 200,
    // cy is 0 instead of 100.
    const int o = a0 == 180 && a1 > 180 ? W / 2 : 0;
    const double cx = G;
    const double cy = G - o;
    const auto at = [&](double degrees, double k) { return DialPoint(cx, cy, G, degrees, k); };
    plan.steps.emplace_back(Box{{0, 0, W, height}, key, key});
    // Param4 is the band's thickness in hundredths of the radius: 20 gives 0.68. The limit at 0
    // stops a thick band at the centre.
    const double inner = std::max(0.88 - e.Param4[s] * 0.01, 0.0);

    if (hexField(e, s, 21, 1) != 0) {
        const uint32_t tick = colourField(e, s, 13);
        const int n = hexField(e, s, 22, 2);
        // One tick leaves no interval to divide by; the plan then ends with the background box
        // alone, before ring and arc.
        if (n - 1 == 0)
            return plan;
        for (int j = 0; j < n; ++j) {
            const double alpha = static_cast<double>(q) * j / (n - 1) + a0;
            plan.steps.emplace_back(Stroke{at(alpha, 0.99), at(alpha, 0.88), 2, tick});
        }
        const int m = hexField(e, s, 24, 2) * (n - 1) + n;
        if (m - 1 == 0)
            return plan;
        for (int j = 0; j < m; ++j) {
            const double alpha = static_cast<double>(q) * j / (m - 1) + a0;
            plan.steps.emplace_back(Stroke{at(alpha, 0.95), at(alpha, 0.88), 1, tick});
        }
    }
    // Wide enough to close the gaps between strokes one degree apart: W = 200 gives 5 pixels,
    // while a degree at the band's outer edge spans about 1.5.
    const int ringWidth = roundi(W * 0.02) + 1;
    if (e.Opt1[s] != 0) {
        for (int alpha = a0; alpha <= a0 + q; ++alpha)
            plan.steps.emplace_back(Stroke{at(alpha, 0.88), at(alpha, inner), ringWidth,
                                           static_cast<uint32_t>(e.BackColor[s])});
    }
    if (p != 0) {
        const uint32_t colour = state == 2   ? colourField(e, s, 1)
                                : state == 1 ? colourField(e, s, 7)
                                             : static_cast<uint32_t>(e.ForeColor[s]);
        // A nonzero Param5 fills from the end backward: with a1 = 180 and p = 45 the arc covers
        // 135 to 180.
        const int from = e.Param5[s] != 0 ? a1 - p : a0;
        for (int alpha = from; alpha <= from + p; ++alpha)
            plan.steps.emplace_back(Stroke{at(alpha, 0.88), at(alpha, inner), ringWidth, colour});
    }
    return plan;
}

} // namespace gauges
