// The block trend and the XY plot: pens over blocks of consecutive registers.
#include "records/record_buffers/buffer_readers.h"
#include "screen_model/element_table.h"
#include "screen_runtime/gauges/register_words.h"
#include "screen_runtime/trends/trend_plans.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <bit>

namespace trends {

namespace {

using gauges::Box;
using gauges::Label;

// Keeps the low 24 bits, so a negative value such as -1 becomes 0xFFFFFF instead of carrying its
// sign into the top byte.
uint32_t colourOf(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFFFFu; }

// The low four bits of AreaFormat. A value outside these three is read as Words32 and takes two
// registers a sample.
enum BlockFormat : int { Words16 = 0, Words32 = 1, Float32 = 2 };

// A float sample rounded as the record buffers round: NaN as 0, past int32 held at its end.
int64_t floatSample(uint32_t bits) { return records::roundToInt(std::bit_cast<float>(bits)); }

int64_t sampleAt(const registers::WordImage &words, int area, int format, int64_t at)
{
    switch (format) {
    case Words16:
        // Unsigned, as the scale's minimum is: a word of 40000 stands where the scale says 40000.
        return words.read(area, static_cast<int>(at));
    case Float32:
        return floatSample(gauges::pairAt(words, area, at));
    default:
        // The pair's 32 bits are taken as signed: 0xFFFFFFFF is -1.
        return static_cast<int32_t>(gauges::pairAt(words, area, at));
    }
}

// A maximum with bit 31 set and a minimum with bit 15 set name registers of the trend's area.
Pen blockPen(const Parameters &p, int base, const registers::WordImage &words, int area, int format)
{
    // The limits are resolved here once per plan, so the drawing code sees plain numbers. A
    // maximum of 0x80000064 is replaced by what register 100 holds, as one word or as a pair by
    // the format.
    Pen pen = PenAt(p, base, 8);
    const auto maximum = static_cast<uint32_t>(pen.maximum);
    if ((maximum & 0x80000000u) != 0)
        pen.maximum = format == Words16 ? words.read(area, static_cast<int>(maximum & 0xFFFF))
                                        : static_cast<int32_t>(gauges::pairAt(words, area, maximum & 0xFFFF));
    // The minimum comes from a single word in each format and is read as signed: a register
    // holding 65535 gives -1.
    if ((pen.minimum & 0x8000) != 0)
        pen.minimum = static_cast<int16_t>(words.read(area, static_cast<int>(pen.minimum & 0x7FFF)));
    return pen;
}

// The highest position among the three pens that is on, or -1.
int lastPenOn(const std::array<Pen, 3> &pens)
{
    // A position and not a count: with the first and third pens on it gives 2, so the second pen's
    // block keeps its place in the registers.
    int last = -1;
    for (int k = 0; k < 3; ++k) {
        if (pens[static_cast<size_t>(k)].type != PenOff)
            last = k;
    }
    return last;
}

const char *unitText(int unit)
{
    // Seconds, minutes, hours, days, months and years in the project code page (GBK).
    static constexpr const char *units[] = {"\xC3\xEB", "\xB7\xD6", "\xCA\xB1", "\xCC\xEC", "\xD4\xC2", "\xC4\xEA", "mm"};
    // A unit outside the table gives an empty text, since the four bits it comes from can hold up
    // to 15.
    return unit >= 0 && unit < 7 ? units[unit] : "";
}

void addAxis(std::vector<gauges::PaintStep> &steps, const screen_model::ElementTable &e, size_t s, int width,
             int height, int u, int T, const screen_model::FontSteps &fonts, const TrendTime &now)
{
    const int q = (e.Param5[s] >> 4) & 15;
    const int decimals = e.Param5[s] & 15;
    const int charWidth = fonts.CharWidths[static_cast<size_t>(screen_model::ClampFontIndex(e.Style[s] & 15))];
    // Stands in for the longest label when room is kept at the right end. Param1 of 100 with
    // decimals gives "100 mm.", 7 characters, or 56 pixels at a width of 8.
    const std::string widest = std::to_string(e.Param1[s]) + " mm" + (decimals > 0 ? "." : "");
    const int t = static_cast<int>(widest.size()) * charWidth;
    const bool valueAxis = (e.Style[s] >> 12) != 0;
    const int format = (e.Style[s] >> 8) & 15;
    const std::string timeText = TimeText(now, format, true);
    for (int i = 0; i < q; ++i) {
        std::string text = timeText;
        if (valueAxis) {
            // Spreads the labels evenly from 0 to Param1: five labels over 100 read 0, 25, 50, 75
            // and 100. A single label is 0, which avoids dividing by q - 1 = 0.
            const int64_t value = q == 1 ? 0 : RoundDiv(static_cast<int64_t>(e.Param1[s]) * i, q - 1);
            text = ScaleText(value, decimals) + " " + unitText((e.Style[s] >> 4) & 15);
        }
        // The last label starts t pixels before the right edge so that it fits. With u 40, width
        // 300, t 60 and five labels, x is 40, 90, 140, 190 and 240.
        const int x = q == 1 ? u : u + i * (width - u - t) / (q - 1);
        steps.emplace_back(Label{{x, height - T + 2}, std::move(text), colourOf(e.Param2[s]), 1});
    }
}

int scaleOf(std::vector<gauges::PaintStep> &steps, const screen_model::ElementTable &e, size_t s, int height, int T,
            const Parameters &p, const screen_model::FontSteps &fonts, bool &divided)
{
    // Set before the early return, so that a trend without a scale is still drawn; false from
    // AddScaleLabels makes the caller stop.
    divided = true;
    if (e.Opt2[s] != 0)
        return 0;
    const int f = screen_model::ClampFontIndex((e.Flags[s] >> 4) & 15);
    const int decimals = e.Flags[s] >> 12;
    const int32_t maximum = p.field(85, 8);
    // The character count given here is a first value, the digits of the maximum plus one for a
    // decimal point; ScaleLabelCharacters then settles it.
    ScaleSettings scale{(e.Flags[s] >> 8) & 15, maximum, e.Param4[s], decimals, f,
                        static_cast<int>(std::to_string(maximum).size()) + (decimals > 0 ? 1 : 0),
                        static_cast<uint32_t>(p.field(93, 6))};
    scale.characters = ScaleLabelCharacters(scale);
    divided = AddScaleLabels(steps, scale, height - ((f + 1) * 16 + T), fonts, 0);
    // The width the scale takes, which becomes the left edge of the plot: 5 characters of 8 pixels
    // and a gap of 2 make 42.
    return fonts.CharWidths[static_cast<size_t>(f)] * scale.characters + 2;
}

// Scales a value to pixels, rounded, with the product in 64 bits. 50 in a range of 100 over 200
// pixels gives 100. The range must not be 0; both callers check that first.
int pixel(int64_t value, int64_t span, int64_t range) { return static_cast<int>(RoundDiv(value * span, range)); }

} // namespace

TrendPlan PlanBlockTrend(const screen_model::ElementTable &e, size_t s, int width, int height,
                         const registers::WordImage &words, const screen_model::FontSteps &fonts,
                         const TrendTime &now)
{
    const Parameters p(e.Text1[s].view(), e.Text2[s].view());
    const int area = e.AreaFormat[s] >> 4;
    const int format = e.AreaFormat[s] & 15;
    const int w = format == Words16 ? 1 : 2;
    TrendPlan plan;
    plan.scaleFont = screen_model::ClampFontIndex((e.Flags[s] >> 4) & 15);
    plan.lineFont = screen_model::ClampFontIndex(e.Style[s] & 15);
    // An optional condition: the trend shows while the register holds the given number. Otherwise
    // the plan returns with draws not set here and no steps; without a condition, visible stays
    // unset.
    if (p.field(78, 1) == 1) {
        plan.visible = words.read(area, p.field(79, 4)) == p.field(83, 2);
        if (!*plan.visible)
            return plan;
    }
    plan.paint.draws = true;
    const std::array<Pen, 3> pens{blockPen(p, 1, words, area, format), blockPen(p, 29, words, area, format),
                                  blockPen(p, 57, words, area, format)};
    // Pens take their block by position among the three; the copy holds 601 words, so a longer
    // block shows as many points as fit.
    const int positions = lastPenOn(pens) + 1;
    // One point count serves the three pens. With 32-bit samples and three positions, 601 / (2 *
    // 3) allows 100 points.
    const int points = positions == 0 ? 0 : std::min(p.field(22, 2), kBlockWords / (w * positions));

    std::vector<gauges::PaintStep> &steps = plan.paint.steps;
    const uint32_t back = colourOf(e.BackColor[s]);
    const uint32_t fore = colourOf(e.ForeColor[s]);
    // Steps are listed from back to front: background, labels, framed plot, grid, pens.
    steps.emplace_back(Box{{0, 0, width, height}, back, back});
    // Height of the strip kept under the plot for the axis labels; 0 when the axis is switched
    // off, which gives the plot the full height.
    const int T = e.Opt1[s] != 0 ? 0 : fonts.CharHeights[static_cast<size_t>(plan.lineFont)] + 2;
    bool divided = true;
    const int u = scaleOf(steps, e, s, height, T, p, fonts, divided);
    if (!divided)
        return plan;
    if (e.Opt1[s] == 0)
        addAxis(steps, e, s, width, height, u, T, fonts, now);
    const int bottom = height - T;
    steps.emplace_back(Box{{u, 0, width, bottom}, back, fore});
    if (p.at(99) == '0')
        AddGrid(steps, u, width, bottom, e.Param3[s] & 0xFF, e.Param3[s] >> 8, fore);

    for (size_t k = 0; k < pens.size(); ++k) {
        const Pen &pen = pens[k];
        if (pen.type == PenOff)
            continue;
        // Equal limits would divide by zero in pixel. The whole plan ends here: pens already added
        // stay, and later ones are not drawn.
        if (pen.maximum == pen.minimum)
            return plan;
        const auto y = [&](int i) {
            // Blocks follow one another by pen position. With 100 points of two words, sample 3 of
            // the second pen is at the address plus (3 + 100) * 2 = 206.
            const int64_t at = e.Address[s] + (static_cast<int64_t>(i) + static_cast<int64_t>(points) * k) * w;
            const int64_t v = sampleAt(words, area, format, at);
            const int64_t above = std::min(v < pen.minimum ? 0 : v - pen.minimum, pen.maximum);
            // Pixels count downwards, so the height is taken from the bottom: with limits 0 and
            // 100 and a plot 200 high, a sample of 50 lies at 100.
            return bottom - std::min(bottom, pixel(above, bottom, pen.maximum - pen.minimum));
        };
        // The first point lies on the left edge and the last on the right: 5 points from 40 to 240
        // are 50 apart. The loop below calls this with two points or more, so points - 1 is not 0.
        const auto x = [&](int i) { return i * (width - u) / (points - 1) + u; };
        // The first segment starts half a pen width further in, so a thick line does not begin
        // across the frame.
        for (int i = 0; i + 1 < points; ++i)
            AddPenSegment(steps, pen, {x(i) + (i == 0 ? pen.width / 2 : 0), y(i)}, {x(i + 1), y(i + 1)}, bottom);
    }
    return plan;
}

TrendPlan PlanXYTrend(const screen_model::ElementTable &e, size_t s, int width, int height,
                      const registers::WordImage &words)
{
    const Parameters p(e.Text1[s].view(), e.Text2[s].view());
    const int area = e.AreaFormat[s] >> 4;
    TrendPlan plan;
    plan.paint.draws = true;
    std::vector<gauges::PaintStep> &steps = plan.paint.steps;
    const uint32_t fore = colourOf(e.ForeColor[s]);
    steps.emplace_back(Box{{0, 0, width, height}, colourOf(e.BackColor[s]), fore});
    AddGrid(steps, 0, width, height, e.Param3[s] & 0xFF, (e.Param3[s] >> 8) & 0xFF, fore);

    struct XYPen {
        Pen pen;
        int64_t xMax, xMin, yMax, yMin;
    };
    std::array<XYPen, 3> pens{};
    int enabled = 0;
    for (size_t k = 0; k < pens.size(); ++k) {
        // The pens' settings lie 25 places apart, at 1, 26 and 51, with the four limits in the
        // last 16 places of each.
        const int base = 1 + 25 * static_cast<int>(k);
        pens[k] = {PenAt(p, base, 4), p.field(base + 9, 4), p.field(base + 13, 4), p.field(base + 17, 4),
                   p.field(base + 21, 4)};
        enabled += pens[k].pen.type != PenOff ? 1 : 0;
    }
    // The copy holds 601 words of X and Y values for every pen that is on.
    const int64_t samples = enabled == 0 ? 0 : std::min<int64_t>(e.Param1[s] & 0xFFFF, kBlockWords / (2 * enabled));
    const auto word = [&](int64_t at) { return static_cast<int64_t>(words.read(area, static_cast<int>(e.Address[s] + at))); };
    for (size_t k = 0; k < pens.size(); ++k) {
        const XYPen &xy = pens[k];
        if (xy.pen.type != PenLine && xy.pen.type != PenDots)
            continue;
        // As in the block trend, a range of zero on either axis ends the plan before pixel could
        // divide by it.
        if (xy.xMax == xy.xMin || xy.yMax == xy.yMin)
            return plan;
        const auto point = [&](int64_t i) {
            const int64_t X = std::min(word(i + samples * static_cast<int64_t>(k)) - xy.xMin, xy.xMax);
            // The X blocks come first and the Y blocks after them. With the first two pens on and
            // 150 samples, the second pen's X starts at word 150 and its Y at 150 + 300 = 450.
            const int64_t Y = std::min(word(i + samples * static_cast<int64_t>(k) + samples * enabled) - xy.yMin, xy.yMax);
            // A value below the minimum is drawn on the left edge. The half pen width is added to
            // the first point before the limit to width, so that point also stays inside the plot.
            const int x = std::min(width, pixel(std::max<int64_t>(X, 0), width, xy.xMax - xy.xMin) +
                                              (i == 0 ? xy.pen.width / 2 : 0));
            const int y = height - std::min(height, pixel(std::max<int64_t>(Y, 0), height, xy.yMax - xy.yMin));
            return gauges::Point{x, y};
        };
        // Joins neighbouring samples in the order they are stored; fewer than two samples draw
        // nothing.
        for (int64_t i = 0; i + 1 < samples; ++i)
            AddPenSegment(steps, xy.pen, point(i), point(i + 1), height);
    }
    return plan;
}

} // namespace trends
