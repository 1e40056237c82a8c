/*
 * Lays out a seven-segment display in two stages: a value or clock reading becomes a list of cell
 * codes, and each code becomes shapes at its place in the row. Digits yield seven polygons, lit or
 * unlit, while points, colons and dashes yield plain rectangles in the lit colour. The number of
 * cells sets the cell width, so the codes must be complete before any geometry is worked out.
 * Nothing is painted here; the result is a plan.
 */
#include "screen_runtime/gauges/segment_geometry.h"

#include <algorithm>

#include "screen_model/element_table.h"

namespace gauges {

namespace {

constexpr std::array<std::array<bool, 7>, 10> kDigitSegments{{
    {1, 1, 1, 0, 1, 1, 1},   // 0
    {0, 0, 1, 0, 0, 1, 0},   // 1
    {1, 0, 1, 1, 1, 0, 1},   // 2
    {1, 0, 1, 1, 0, 1, 1},   // 3
    {0, 1, 1, 1, 0, 1, 0},   // 4
    {1, 1, 0, 1, 0, 1, 1},   // 5
    {1, 1, 0, 1, 1, 1, 1},   // 6
    {1, 0, 1, 0, 0, 1, 0},   // 7
    {1, 1, 1, 1, 1, 1, 1},   // 8
    {1, 1, 1, 1, 0, 1, 1},   // 9
}};

enum class SegmentMode : uint8_t { Number = 0, Date = 1, Time = 2 };

// Appends exactly count digits, padded with zeros on the left and filled from the right: 7 in two
// cells gives 0, 7. Digits that do not fit are dropped from the high end.
void appendDigits(std::vector<int> &cells, int value, int count)
{
    const size_t first = cells.size();
    cells.resize(first + static_cast<size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        cells[first + static_cast<size_t>(i)] = value % 10;
        value /= 10;
    }
}

// The marks of the special cells: c centres a mark of the thickness in the cell.
void appendMarks(std::vector<Rect> &marks, int code, int x0, int cw, int t, int h)
{
    const int c = x0 + (cw - t) / 2;
    switch (code) {
    case kDecimalPointCell:
        marks.push_back({c, h - t, c + t, h});
        break;
    case kColonCell:
        for (const int y : {h * 3 / 10, h * 7 / 10})
            marks.push_back({c, y, c + t, y + t});
        break;
    case kDashCell:
        // The dash stops two pixels short of the cell on both sides, which keeps dashes in
        // adjoining cells apart.
        marks.push_back({x0 + 2, h / 2, x0 + cw - 2, h / 2 + t});
        break;
    default:
        break;
    }
}

std::vector<int> cellsOf(const screen_model::ElementTable &e, size_t s, int32_t value,
                         const drawing::ClockReading &clock)
{
    switch (static_cast<SegmentMode>(e.Param5[s])) {
    case SegmentMode::Number:
        // Param3 packs two numbers: the digit count above the low byte and the decimals in the low
        // byte.
        return NumberCells(value, e.Param3[s] >> 8, e.Param3[s] & 0xFF);
    case SegmentMode::Date:
        return DateCells(clock);
    case SegmentMode::Time:
        return TimeCells(clock);
    }
    // A mode that matches no case has no cells; CellWidth then returns none and the plan keeps its
    // colours but gets no shapes.
    return {};
}

} // namespace

std::optional<std::array<bool, 7>> DigitSegments(int code)
{
    if (code < 0 || code > 9)
        return std::nullopt;
    return kDigitSegments[static_cast<size_t>(code)];
}

std::vector<int> NumberCells(int32_t value, int digits, int decimals)
{
    const int count = digits + (decimals != 0 ? 1 : 0);
    std::vector<int> cells(static_cast<size_t>(std::max(count, 0)));
    // int64 so that the magnitude of the most negative value stays in range.
    int64_t rest = value < 0 ? -int64_t{value} : int64_t{value};
    for (int fromRight = 0; fromRight < count; ++fromRight) {
        const auto at = static_cast<size_t>(count - 1 - fromRight);
        // The point uses up a cell but no digit, so rest is not divided here. With 4 digits and 1
        // decimal, 123 fills five cells as 0, 1, 2, point, 3.
        if (decimals > 0 && fromRight == decimals) {
            cells[at] = kDecimalPointCell;
            continue;
        }
        cells[at] = static_cast<int>(rest % 10);
        rest /= 10;
    }
    if (value >= 0)
        return cells;
    // The sign takes the first cell, as the leading zeros of a positive value do. A minus with
    // digits cut away would read as another number: then every cell shows the dash instead.
    const bool pointPlaced = decimals > 0 && decimals < count;
    const int digitCells = count - (pointPlaced ? 1 : 0);
    int magnitudeDigits = 0;
    for (int64_t m = -int64_t{value}; m != 0; m /= 10)
        ++magnitudeDigits;
    // One digit cell must be free for the minus. With 4 digits and 1 decimal, -123 shows as -12.3,
    // while -1234 needs all four digit cells and turns into dashes. The empty test has to come
    // first, as front() needs a cell.
    if (cells.empty() || cells.front() == kDecimalPointCell || magnitudeDigits >= digitCells)
        std::fill(cells.begin(), cells.end(), kDashCell);
    else
        cells.front() = kDashCell;
    return cells;
}

std::vector<int> DateCells(const drawing::ClockReading &clock)
{
    std::vector<int> cells;
    appendDigits(cells, clock.year, 4);
    cells.push_back(kDashCell);
    appendDigits(cells, clock.month, 2);
    cells.push_back(kDashCell);
    appendDigits(cells, clock.day, 2);
    return cells;
}

std::vector<int> TimeCells(const drawing::ClockReading &clock)
{
    std::vector<int> cells;
    appendDigits(cells, clock.hour, 2);
    cells.push_back(kColonCell);
    appendDigits(cells, clock.minute, 2);
    cells.push_back(kColonCell);
    appendDigits(cells, clock.second, 2);
    return cells;
}

std::optional<int> CellWidth(int width, int cells, int gap)
{
    if (cells <= 0)
        return std::nullopt;
    // The 4 is a margin of two pixels at either end. A width of 104 with 8 cells and a gap of 4
    // gives (104 - 28 - 4) / 8 = 9; any remainder of the division stays free on the right.
    return (width - (cells - 1) * gap - 4) / cells;
}

std::array<Polygon, 7> CellSegments(int x0, int cw, int t, int height, uint32_t lit, uint32_t unlit,
                                    const std::array<bool, 7> &on)
{
    // With height 44 and t = 4, h is 40: the outer edge runs from row 2 to row 41, and the middle
    // segment spans rows 20 to 24 around J = 22. E and x0 are the outer columns, G and X the inner
    // ones, and the slanted ends between them let neighbouring segments meet on a common edge.
    const int h = height - 4;
    const int E = x0 + cw - 1;
    const int G = x0 + t - 1;
    const int X = x0 + cw - t;
    const int J = h / 2 + 2;
    const int K = t / 2;
    const auto brush = [&](size_t i) { return on[i] ? lit : unlit; };
    return {{
        {{{x0, 2}, {E, 2}, {X, t + 1}, {G, t + 1}}, brush(0)},
        {{{x0, 2}, {G, t + 1}, {G, J - K}, {x0, J}}, brush(1)},
        {{{E, 2}, {E, J}, {X, J - K}, {X, t + 1}}, brush(2)},
        {{{x0, J}, {G, J - K}, {X, J - K}, {E, J}, {X, J + K}, {G, J + K}}, brush(3)},
        {{{x0, J}, {G, J + K}, {G, h - t + 2}, {x0, h + 1}}, brush(4)},
        {{{E, J}, {E, h + 1}, {X, h - t + 2}, {X, J + K}}, brush(5)},
        {{{x0, h + 1}, {G, h - t + 2}, {X, h - t + 2}, {E, h + 1}}, brush(6)},
    }};
}

SegmentPlan PlanSegments(const screen_model::ElementTable &e, size_t s, int width, int height, int32_t value,
                         const drawing::ClockReading &clock)
{
    SegmentPlan p;
    p.width = width;
    p.height = height;
    p.background = static_cast<uint32_t>(e.BackColor[s]);
    p.transparent = e.Opt2[s] != 0;
    p.lit = static_cast<uint32_t>(e.Param1[s]);
    const auto unlit = static_cast<uint32_t>(e.ForeColor[s]);
    const std::vector<int> cells = cellsOf(e, s, value, clock);
    const int gap = e.Style[s];
    const auto cw = CellWidth(width, static_cast<int>(cells.size()), gap);
    if (!cw)
        return p;
    const int t = e.Param4[s];
    for (size_t j = 0; j < cells.size(); ++j) {
        // In 64 bits: a wide gap times many cells passes the range of int.
        const int64_t start = (static_cast<int64_t>(*cw) + gap) * static_cast<int64_t>(j) + 2;
        // Cells that would start beyond the right edge are left out, which also bounds start by
        // width before it is narrowed to int.
        if (start > width)
            break;
        const int x0 = static_cast<int>(start);
        if (const auto segments = DigitSegments(cells[j])) {
            for (Polygon &polygon : CellSegments(x0, *cw, t, height, p.lit, unlit, *segments))
                p.polygons.push_back(std::move(polygon));
        } else {
            appendMarks(p.marks, cells[j], x0, *cw, t, height - 4);
        }
    }
    return p;
}

} // namespace gauges
