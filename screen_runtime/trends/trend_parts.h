// What the three trend kinds share: pens read from the parameter string, the value scale at the
// left, the grid and the time texts.
#pragma once

#include "screen_model/font_steps.h"
#include "screen_runtime/gauges/paint_steps.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trends {

enum PenType : int { PenOff = 0, PenLine = 1, PenDots = 2, PenBars = 3 };

struct Pen {
    int type = PenOff;
    uint32_t colour = 0;
    int style = 0;
    int width = 1;
    int64_t maximum = 0;
    int64_t minimum = 0;
};

// The parameter string Text1 + Text2 of up to 100 characters, read by 1-based hex fields.
class Parameters {
public:
    Parameters(std::string_view text1, std::string_view text2);
    int32_t field(int from, int count) const;
    // The character at 1-based position, 0 past the end.
    char at(int position) const;

private:
    std::array<char, 100> chars_{};
    size_t size_ = 0;
};

// A pen whose settings start at the type field `base` and follow the order type, colour (6),
// style, width, maximum (maxDigits), minimum (4): pens 1 to 3 of the history and block trends.
Pen PenAt(const Parameters &p, int base, int maxDigits);

// Pen 4 or 5 of the history trend from its short text: one byte of type, style and width, colour,
// maximum and minimum.
Pen ShortTextPen(std::string_view text);

// The scale text of a value: "." before the last `decimals` characters for 1..3, and "0" before a
// text that then begins with ".".
std::string ScaleText(int64_t value, int decimals);

// What the value scale at the left takes: its labels and the fonts they use.
struct ScaleSettings {
    int count = 0;           // labels
    int64_t maximum = 0;
    int64_t minimum = 0;
    int decimals = 0;
    int fontIndex = 0;
    int characters = 0;      // the margin in characters, L
    uint32_t colour = 0;
};

// The margin in characters that every label text fits: `characters`, or the widest label's
// text when that is wider (a maximum with fewer digits than its decimals, "0.20" beside "20").
int ScaleLabelCharacters(const ScaleSettings &scale);

// The labels right-aligned in the margin, label i at y = i * span / (count - 1). False when one
// label would divide by zero: the caller's plan ends there.
bool AddScaleLabels(std::vector<gauges::PaintStep> &steps, const ScaleSettings &scale, int span,
                    const screen_model::FontSteps &fonts, int labelFont);

// a vertical lines over x from `left` to `right` and b horizontal lines over y from 0 to
// `bottom`, as the trends' grids divide them.
void AddGrid(std::vector<gauges::PaintStep> &steps, int left, int right, int bottom, int a, int b, uint32_t colour);

// Date and time as the trends show them, hour not padded; `fullYear` gives four year digits.
struct TrendTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
std::string TimeText(const TrendTime &t, int format, bool fullYear);

// The 601 words the block and XY trends copy their registers into.
inline constexpr int kBlockWords = 601;

// numerator / denominator rounded as the platform rounds, halves to the even neighbour; the
// denominator is not 0.
int64_t RoundDiv(int64_t numerator, int64_t denominator);

} // namespace trends

namespace trends {

// Points p0 and p1 of a pen: a line between them, a one-pixel mark at each, or a bar from each
// down to `bottom`.
void AddPenSegment(std::vector<gauges::PaintStep> &steps, const Pen &pen, gauges::Point p0, gauges::Point p1,
                   int bottom);

} // namespace trends
