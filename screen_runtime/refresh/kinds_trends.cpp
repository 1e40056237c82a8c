// Pass steps of the trends: kinds 4, 29 and 30. Block and XY trends key on the sum of the words
// they plot, written as 8 hexadecimal digits.
#include "screen_runtime/refresh/pass_kinds.h"

#include "screen_model/element_kinds.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace screen_refresh {

namespace {

// The scheme takes the plotted words in pieces of at most 30; pieces past the area would be left
// out, so the walk ends there however many points a broken element claims.
void blockEntries(SlotPass &p, int area, int64_t first, int64_t total)
{
    p.reads(0, area, first, total);
    if (!p.pending)
        return;
    for (int64_t offset = 0; offset < total && first + offset < registers::kWordsPerArea; offset += 30)
        p.pass.scheme.ReadTabScheme(0, area, first + offset, std::min<int64_t>(30, total - offset));
}

// Words past the end of the area read as 0, so the sum stops there.
uint32_t sumOfWords(const SlotPass &p, int area, int64_t first, int64_t total)
{
    const WordSpan words = p.span(area, first, static_cast<size_t>(std::max<int64_t>(total, 0)));
    uint32_t sum = 0;
    for (size_t i = 0; i < words.inside(); ++i)
        sum += words[i];
    return sum;
}

// The digits are written only when the sum differs from the one the hint was made from.
void renderOnNewSum(SlotPass &p, uint32_t sum)
{
    const std::array<uint16_t, 2> source{static_cast<uint16_t>(sum), static_cast<uint16_t>(sum >> 16)};
    const auto digits = [sum] {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(sum));
        return std::string(text, 8);
    };
    if (p.changeText(TextFrom::Sum, 8, source, digits))
        p.render();
}

} // namespace

TrendParameters ParseTrendParameters(int kind, std::string_view text1, std::string_view text2)
{
    if (kind != screen_model::ekSSTrend && kind != screen_model::ekXYTrend)
        return {};
    std::array<char, 100> joined{};
    const size_t n1 = std::min(text1.size(), joined.size());
    const size_t n2 = std::min(text2.size(), joined.size() - n1);
    std::copy_n(text1.data(), n1, joined.data());
    std::copy_n(text2.data(), n2, joined.data() + n1);
    const std::string_view text(joined.data(), n1 + n2);
    const auto field = [&](int from, int count) { return shell::HexFieldToInt(text, from, count); };
    // Each pen's first field is its "in use" digit.
    const bool block = kind == screen_model::ekSSTrend;
    TrendParameters t;
    for (int position : block ? std::array{1, 29, 57} : std::array{1, 26, 51})
        t.pens += field(position, 1) > 0 ? 1 : 0;
    if (!block)
        return t;
    t.points = field(22, 2);
    t.byRegister = field(78, 1) == 1;
    t.showRegister = field(79, 4);
    t.showValue = field(83, 2);
    t.extra = static_cast<uint32_t>(field(10, 8));
    return t;
}

const TrendParameters &RefreshPass::trendParameters(const screen_model::ElementTable &e, size_t slot)
{
    ParsedTrend &parsed = trends_[slot];
    if (parsed.kind != e.Kind[slot] || !(parsed.text1 == e.Text1[slot]) || !(parsed.text2 == e.Text2[slot])) {
        parsed.kind = e.Kind[slot];
        parsed.text1 = e.Text1[slot];
        parsed.text2 = e.Text2[slot];
        parsed.parameters = ParseTrendParameters(parsed.kind, parsed.text1.view(), parsed.text2.view());
    }
    return parsed.parameters;
}

void LSTrendStep(SlotPass &p)
{
    if (p.pass.TrendTick)
        p.render();
}

void SSTrendStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.AreaFormat[s] >> 4;
    const int d = std::min(p.e.AreaFormat[s] & 15, 1);   // 1: the values are 32-bit
    const TrendParameters &t = p.pass.trendParameters(p.e, s);
    const int64_t total = int64_t{t.points} * (d + 1) * t.pens;
    const uint16_t first = p.e.Address[s];

    blockEntries(p, a, first, total);
    if (t.byRegister)
        p.entry(0, a, t.showRegister, 1);

    if (t.byRegister) {
        p.show(p.W(a, t.showRegister) == t.showValue);
        if (!p.ctl.visible)
            return;
    }
    uint32_t sum = sumOfWords(p, a, first, total);
    if ((t.extra & 0x80000000u) != 0) {
        const uint16_t r = static_cast<uint16_t>(t.extra);
        p.reads(0, a, r, d + 1);
        sum += p.W(a, r);
        if (d == 1)
            sum += p.W(a, r + 1) * 65536u;
    }
    renderOnNewSum(p, sum);
}

void XYTrendStep(SlotPass &p)
{
    const size_t s = at(p);
    const int a = p.e.AreaFormat[s] >> 4;
    const int64_t total = static_cast<int64_t>(std::max(p.e.Param1[s], 0)) * p.pass.trendParameters(p.e, s).pens * 2;
    const uint16_t first = p.e.Address[s];
    const bool byRegister = p.e.Opt2[s] != 0;

    blockEntries(p, a, first, total);
    if (byRegister)
        p.entry(0, a, p.e.Style[s], 1);

    if (byRegister) {
        p.show(p.W(a, p.e.Style[s]) == p.e.Flags[s]);
        if (!p.ctl.visible)
            return;
    }
    renderOnNewSum(p, sumOfWords(p, a, first, total));
}

} // namespace screen_refresh
