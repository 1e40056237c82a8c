/*
 * Reads pen settings from hex fields and turns scales, grids, times and sample pairs into texts
 * and paint steps. The functions keep no shared state: the Add functions append to the caller's
 * step list, so the order of calls is the order of the steps. Scale labels are measured and drawn
 * from the same value and text helpers, which keeps the margin and the drawn labels in agreement.
 * A caller therefore measures first, stores the width in the settings, and then adds the labels.
 */
#include "screen_runtime/trends/trend_parts.h"

#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "shell/helpers/helpers.h"

#include <algorithm>

namespace trends {

Parameters::Parameters(std::string_view text1, std::string_view text2)
{
    const size_t n1 = std::min(text1.size(), chars_.size());
    std::copy_n(text1.data(), n1, chars_.data());
    // The second text follows directly on the first and gets only the room left: after 80
    // characters, a text of 30 keeps its first 20. Field positions count across both, so a shorter
    // first text shifts all later fields.
    const size_t n2 = std::min(text2.size(), chars_.size() - n1);
    std::copy_n(text2.data(), n2, chars_.data() + n1);
    size_ = n1 + n2;
}

int32_t Parameters::field(int from, int count) const
{
    return shell::HexFieldToInt(std::string_view(chars_.data(), size_), from, count);
}

char Parameters::at(int position) const
{
    return position >= 1 && static_cast<size_t>(position) <= size_ ? chars_[static_cast<size_t>(position - 1)] : '\0';
}

Pen PenAt(const Parameters &p, int base, int maxDigits)
{
    Pen pen;
    // With base 29 and 8 digits, the type is at 29, the colour at 30 to 35, style 36, width 37,
    // the maximum at 38 to 45 and the minimum at 46 to 49.
    pen.type = p.field(base, 1);
    pen.colour = static_cast<uint32_t>(p.field(base + 1, 6));
    pen.style = p.field(base + 7, 1);
    pen.width = p.field(base + 8, 1);
    pen.maximum = p.field(base + 9, maxDigits);
    // Stored without a cast to 16 bits, unlike in ShortTextPen; the history trend narrows it
    // afterwards to get negative minimums.
    pen.minimum = p.field(base + 9 + maxDigits, 4);
    return pen;
}

Pen ShortTextPen(std::string_view text)
{
    const auto field = [text](int from, int count) { return shell::HexFieldToInt(text, from, count); };
    const int settings = field(1, 2);
    Pen pen;
    // Two bits of type, three of style, three of width: 0x4A gives type 1, style 1 and width 2.
    pen.type = (settings >> 6) & 3;
    pen.style = (settings >> 3) & 7;
    pen.width = settings & 7;
    pen.colour = static_cast<uint32_t>(field(3, 6));
    pen.maximum = field(9, 8);
    pen.minimum = static_cast<int16_t>(field(17, 4));
    return pen;
}

std::string ScaleText(int64_t value, int decimals)
{
    std::string text = std::to_string(value);
    if (decimals < 1 || decimals > 3)
        return text;
    // The one fixed-point formatter: inserting a point into the digits would turn 5 with two
    // decimals into "0.5" and -5 into "-.5".
    return numeric_keypad::FormatDecimal(text, decimals);
}

int64_t RoundDiv(int64_t numerator, int64_t denominator)
{
    // A maximum below the minimum gives a negative denominator; flipping both signs keeps the
    // value and lets the remainder tests below assume a positive one.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    int64_t q = numerator / denominator;
    int64_t r = numerator % denominator;
    // Division truncates towards zero, so a negative remainder is moved to the floor: -7 / 2 goes
    // from -3 rest -1 to -4 rest 1.
    if (r < 0) {
        --q;
        r += denominator;
    }
    // On a tie only an odd quotient moves up: 5 / 2 stays 2, 7 / 2 becomes 4, and -7 / 2 stays -4.
    if (2 * r > denominator || (2 * r == denominator && (q & 1) != 0))
        ++q;
    return q;
}

namespace {

int64_t labelValue(const ScaleSettings &scale, int i)
{
    // Needs at least two labels. The first is exactly the maximum and the last exactly the
    // minimum: 100 to 0 in four labels gives 100, 67, 33, 0.
    return scale.maximum - RoundDiv((scale.maximum - scale.minimum) * i, scale.count - 1);
}

} // namespace

int ScaleLabelCharacters(const ScaleSettings &scale)
{
    int widest = scale.characters;
    // The count test in the loop condition keeps labelValue from dividing by zero for a single
    // label.
    for (int i = 0; scale.count > 1 && i < scale.count; ++i)
        widest = std::max(widest, static_cast<int>(ScaleText(labelValue(scale, i), scale.decimals).size()));
    return widest;
}

bool AddScaleLabels(std::vector<gauges::PaintStep> &steps, const ScaleSettings &scale, int span,
                    const screen_model::FontSteps &fonts, int labelFont)
{
    if (scale.count <= 0)
        return true;
    if (scale.count == 1)
        return false;
    const int charWidth = fonts.CharWidths[static_cast<size_t>(screen_model::ClampFontIndex(scale.fontIndex))];
    for (int i = 0; i < scale.count; ++i) {
        std::string text = ScaleText(labelValue(scale, i), scale.decimals);
        // A text wider than the margin would start at a negative x, so the characters must already
        // include the widest label.
        const int x = (scale.characters - static_cast<int>(text.size())) * charWidth;
        const int y = static_cast<int>(static_cast<int64_t>(i) * span / (scale.count - 1));
        steps.emplace_back(gauges::Label{{x, y}, std::move(text), scale.colour, labelFont});
    }
    return true;
}

void AddGrid(std::vector<gauges::PaintStep> &steps, int left, int right, int bottom, int a, int b, uint32_t colour)
{
    for (int i = 0; i < a; ++i) {
        // Multiplying before dividing keeps rounding from adding up. Four lines from 40 to 240
        // fall on 40, 90, 140 and 190; the right edge gets none, and a count of 0 never reaches
        // the division.
        const int x = i * (right - left) / a + left;
        steps.emplace_back(gauges::Stroke{{x, 0}, {x, bottom}, 1, colour});
    }
    for (int i = 0; i < b; ++i) {
        const int y = i * bottom / b;
        steps.emplace_back(gauges::Stroke{{left, y}, {right, y}, 1, colour});
    }
}

std::string TimeText(const TrendTime &t, int format, bool fullYear)
{
    const auto two = [](int v) { return shell::PadTwoDigits(std::to_string(v)); };
    const std::string yy = fullYear ? std::to_string(t.year) : two(t.year % 100);
    // Out-of-range parts wrap instead of being rejected: month 13 and day 32 both become 0.
    const std::string mo = two(t.month % 13);
    const std::string dd = two(t.day % 32);
    const std::string hm = std::to_string(t.hour % 24) + ":" + two(t.minute % 60);
    const std::string s = ":" + two(t.second % 60);
    switch (format) {
    case 1:
        return hm + s;
    case 2:
        return dd + " " + hm;
    case 3:
        return dd + " " + hm + s;
    case 4:
        return mo + "-" + dd + " " + hm;
    case 5:
        return mo + "-" + dd + " " + hm + s;
    case 6:
        return yy + "-" + mo + "-" + dd + " " + hm;
    case 7:
        return yy + "-" + mo + "-" + dd + " " + hm + s;
    // Format 0 and those above 7, which a four-bit style field can hold, show hours and minutes
    // only.
    default:
        return hm;
    }
}

} // namespace trends

namespace trends {

void AddPenSegment(std::vector<gauges::PaintStep> &steps, const Pen &pen, gauges::Point p0, gauges::Point p1,
                   int bottom)
{
    const auto stroke = [&](gauges::Point from, gauges::Point to) {
        steps.emplace_back(gauges::Stroke{from, to, pen.width, pen.colour, pen.style});
    };
    // Neighbouring segments share a sample, so an inner dot or bar is added twice, as p1 and then
    // as p0; drawing both ends is what covers the first and last sample.
    switch (pen.type) {
    case PenLine:
        stroke(p0, p1);
        break;
    case PenDots:
        stroke(p0, {p0.x, p0.y + 1});
        stroke(p1, {p1.x, p1.y + 1});
        break;
    case PenBars:
        stroke(p0, {p0.x, bottom});
        stroke(p1, {p1.x, bottom});
        break;
    default:
        break;
    }
}

} // namespace trends
