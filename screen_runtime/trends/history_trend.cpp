// The history trend: one page of a record buffer with its scale, time line, cursor and scroll bar.
#include "screen_model/element_table.h"
#include "screen_runtime/trends/trend_plans.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <limits>

namespace trends {

namespace {

using gauges::Box;
using gauges::Label;
using gauges::Stroke;

constexpr int kStep = 10;   // pixels per record

uint32_t colourOf(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFFFFu; }

// A maximum that P50-51 marks holds a word number of word area 1; 32-bit value types take the
// next word as the high word.
int64_t namedMaximum(const registers::WordImage &words, int64_t number, bool wide)
{
    // The number is the project's: past the int range, as past the area, a word reads as 0, and
    // the high word of the last int is not one past it.
    const auto word = [&](int64_t at) -> uint32_t {
        return at < 0 || at > std::numeric_limits<int>::max() ? 0u : words.read(1, static_cast<int>(at));
    };
    if (!wide)
        return static_cast<int16_t>(word(number));
    return static_cast<int32_t>(word(number) | word(number + 1) << 16);
}

std::array<Pen, records::kTrendPens> historyPens(const screen_model::ElementTable &e, size_t s, const Parameters &p,
                                                 const registers::WordImage &words)
{
    std::array<Pen, records::kTrendPens> pens{PenAt(p, 1, 8), PenAt(p, 29, 8), PenAt(p, 57, 8), Pen{}, Pen{}};
    for (size_t k = 0; k < 3; ++k)
        pens[k].minimum = static_cast<int16_t>(pens[k].minimum);
    if ((e.Param3[s] & 0x8000) != 0) {
        pens[3] = ShortTextPen(e.ShortText1[s].view());
        pens[4] = ShortTextPen(e.ShortText2[s].view());
    }
    const int32_t named = p.field(50, 2);
    for (size_t k = 0; k < pens.size(); ++k) {
        if ((named >> k & 1) != 0)
            pens[k].maximum = namedMaximum(words, pens[k].maximum, e.AreaFormat[s] != 0);
    }
    return pens;
}

std::array<int8_t, records::kTrendPens> penOffsets(const Parameters &p, const std::array<Pen, records::kTrendPens> &pens)
{
    const std::array<int32_t, records::kTrendPens> fields{p.field(22, 2), p.field(24, 2), p.field(26, 1),
                                                          p.field(27, 1), p.field(28, 1)};
    std::array<int8_t, records::kTrendPens> offsets{};
    for (size_t k = 0; k < offsets.size(); ++k)
        offsets[k] = pens[k].type == PenOff ? int8_t{-1} : static_cast<int8_t>(std::min(fields[k], 127));
    return offsets;
}

// Page moves: within 10 records of the end the page jumps to the last one, further back it
// creeps forward by one record per refresh.
void advancePage(ScrollState &bar)
{
    if (bar.pageSize < bar.max && static_cast<int64_t>(bar.position) >= static_cast<int64_t>(bar.max) - bar.pageSize - 10)
        bar.position = bar.max - bar.pageSize;
    bar.position = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(bar.position) + 1, bar.max));
}

std::string timeLine(const records::TrendSlot &t, const screen_model::ElementTable &e, size_t s,
                     const std::array<Pen, records::kTrendPens> &pens, const ScrollState &bar, int cursor)
{
    const TrendTime time{t[0], t[1], t[2], t[3], t[4], t[5]};
    std::string text = TimeText(time, (e.Style[s] >> 8) & 15, false);
    // A record count near the largest int must not overflow the record number.
    int64_t number = static_cast<int64_t>(bar.position) + cursor;
    if (number < bar.max)
        ++number;
    text += " [" + std::to_string(number) + "/" + std::to_string(bar.max) + "]";
    if (e.Opt3[s] != 0)
        return text;
    text += " ";
    for (size_t k = 0; k < pens.size(); ++k) {
        if (pens[k].type != PenOff)
            text += std::to_string(k + 1) + ")" + std::to_string(t[10 + k]) + "; ";
    }
    return text;
}

// False on an empty range: the plan ends there.
bool addPen(std::vector<gauges::PaintStep> &steps, const Pen &pen, const records::TrendSlot &t, size_t k, int count,
            int points, int u, int bottom)
{
    if (pen.maximum == pen.minimum)
        return false;
    // A sample below the minimum falls below the plot, but no further than a million pixels: so far
    // that no line's slope on a screen shows it, so near that the painter's own sums stay in an int.
    constexpr int64_t kFarBelow = 1 << 20;
    const auto y = [&](int64_t v) {
        const int64_t above = RoundDiv((v - pen.minimum) * bottom, pen.maximum - pen.minimum);
        return static_cast<int>(std::min(bottom - std::min<int64_t>(bottom, above), bottom + kFarBelow));
    };
    const auto sample = [&](int i) { return t[15 + k * static_cast<size_t>(count) + static_cast<size_t>(i)]; };
    for (int i = 0; i + 1 < points; ++i) {
        const int x0 = u + kStep * i + (i == 0 ? pen.width / 2 : 0);
        const int x1 = u + kStep * (i + 1);
        AddPenSegment(steps, pen, {x0, y(sample(i))}, {x1, y(sample(i + 1))}, bottom);
    }
    return true;
}

// The scale's margin in characters: the maximum's text, a sign for a negative minimum and a
// point, or the widest label when that is wider.
ScaleSettings historyScale(const screen_model::ElementTable &e, size_t s, const Parameters &p)
{
    const int characters = static_cast<int>(std::to_string(p.field(85, 8)).size()) + (e.Param4[s] >> 15)
                           + (e.Flags[s] >= 4096 ? 1 : 0);
    ScaleSettings scale{(e.Flags[s] >> 8) & 15, p.field(85, 8), static_cast<int16_t>(e.Param4[s]), e.Flags[s] >> 12,
                        screen_model::ClampFontIndex((e.Flags[s] >> 4) & 15), characters,
                        static_cast<uint32_t>(p.field(93, 6))};
    scale.characters = ScaleLabelCharacters(scale);
    return scale;
}

} // namespace

int ScaleMargin(const screen_model::ElementTable &e, size_t s, const screen_model::FontSteps &fonts)
{
    if (e.Opt2[s] != 0)
        return 0;
    const ScaleSettings scale = historyScale(e, s, Parameters(e.Text1[s].view(), e.Text2[s].view()));
    return fonts.CharWidths[static_cast<size_t>(scale.fontIndex)] * scale.characters + 2;
}

TrendPlan PlanHistoryTrend(screen_model::ElementTable &e, size_t s, int width, int height,
                           const registers::WordImage &words, const screen_model::FontSteps &fonts, int32_t slot,
                           ScrollState &bar, const TrendLoader &load)
{
    const Parameters p(e.Text1[s].view(), e.Text2[s].view());
    TrendPlan plan;
    plan.scaleFont = screen_model::ClampFontIndex((e.Flags[s] >> 4) & 15);
    plan.lineFont = screen_model::ClampFontIndex(e.Style[s] & 15);
    if (p.field(78, 1) == 1) {
        plan.visible = words.read(1, p.field(79, 4)) == p.field(83, 2);
        if (!*plan.visible) {
            e.Param1[s] = 0;
            return plan;
        }
    }
    plan.paint.draws = true;
    const std::array<Pen, records::kTrendPens> pens = historyPens(e, s, p, words);
    std::vector<gauges::PaintStep> &steps = plan.paint.steps;
    const uint32_t back = colourOf(e.BackColor[s]);
    const uint32_t fore = colourOf(e.ForeColor[s]);
    steps.emplace_back(Box{{0, 0, width, height}, back, back});
    const int T = e.Opt1[s] != 0 ? 0 : fonts.CharHeights[static_cast<size_t>(plan.lineFont)] + 2;

    const int u = ScaleMargin(e, s, fonts);
    if (e.Opt2[s] == 0) {
        const ScaleSettings scale = historyScale(e, s, p);
        const int v = (e.Opt3[s] != 0 ? 0 : 22) + plan.scaleFont * 16 + 16 + T;
        if (!AddScaleLabels(steps, scale, height - v, fonts, 0))
            return plan;
    }

    advancePage(bar);
    int cursor = std::max((e.Address[s] - u) / kStep, 0);
    // One slot holds five series of at most kMaxTrendCount values: a wider page shows its first ones.
    const int count = std::clamp(bar.pageSize, 0, records::kMaxTrendCount);
    const records::TrendRequest request{slot,  static_cast<uint8_t>(std::min(cursor, 255)), e.AreaFormat[s],
                                        e.Flags[s] >> 12, count, bar.position, penOffsets(p, pens)};
    const records::TrendSlot *loaded = load ? load(static_cast<uint8_t>(e.Param5[s]), request) : nullptr;
    static const records::TrendSlot none{};
    const records::TrendSlot &t = loaded != nullptr ? *loaded : none;

    const int32_t records = t[6];
    int points = 0;
    if (bar.pageSize < records) {
        bar.max = records;
        points = bar.pageSize;
    } else {
        if (records == 0)
            e.Address[s] = 0;
        points = records;
        cursor = records;
        bar.max = bar.pageSize;
        bar.position = 0;
    }
    if (e.Param1[s] == 0) {
        bar.position = bar.max - bar.pageSize;
        if (records < bar.pageSize)
            e.Address[s] = 0;
    }
    e.Param1[s] = records;
    bar.hint.clear();
    points = std::clamp(points, 0, count);

    if (e.Opt1[s] == 0)
        steps.emplace_back(Label{{u, height - T - 20}, timeLine(t, e, s, pens, bar, cursor), colourOf(e.Param2[s]), 1});
    int bottom = height - T - 22;
    steps.emplace_back(Box{{u, 0, width, bottom}, back, fore});
    if (p.at(99) == '0')
        AddGrid(steps, u, width, bottom, e.Param3[s] & 0xFF, (e.Param3[s] >> 8) & 0x7F, fore);
    const int x = std::max<int>(e.Address[s], u);
    steps.emplace_back(Stroke{{x, 0}, {x, bottom}, 2, fore});
    bottom -= 1;
    for (size_t k = 0; k < pens.size(); ++k) {
        if (pens[k].type != PenOff && !addPen(steps, pens[k], t, k, count, points, u, bottom))
            return plan;
    }
    return plan;
}

} // namespace trends
