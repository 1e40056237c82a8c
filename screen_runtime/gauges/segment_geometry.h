// The seven-segment display (kind 36): the cell codes of a number, a date or a time, and the
// polygons and rectangles of each cell.
#pragma once

#include "screen_runtime/drawing/date_text.h"
#include "screen_runtime/gauges/gauge_shapes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace screen_model {
struct ElementTable;
}

namespace gauges {

// Cell codes besides the digits 0..9. Any other code leaves its cell blank.
inline constexpr int kDecimalPointCell = 10;
inline constexpr int kColonCell = 11;
inline constexpr int kDashCell = 12;

// Lit segments of a digit in the order top, upper left, upper right, middle, lower left, lower
// right, bottom; none for a code that is not a digit.
std::optional<std::array<bool, 7>> DigitSegments(int code);

// A number in digits cells, and one more for the decimal point when decimals is not 0, filled
// from the right with the digits of its magnitude; a negative value shows a minus in its first
// cell, or a dash in every cell when the minus and its digits do not fit.
std::vector<int> NumberCells(int32_t value, int digits, int decimals);
// YYYY-MM-DD and hh:mm:ss.
std::vector<int> DateCells(const drawing::ClockReading &clock);
std::vector<int> TimeCells(const drawing::ClockReading &clock);

struct Polygon {
    std::vector<Point> points;
    uint32_t brush = 0;
    friend bool operator==(const Polygon &, const Polygon &) = default;
};

struct SegmentPlan {
    int width = 0;
    int height = 0;
    uint32_t background = 0;
    bool transparent = false;     // Opt2, with the background as key
    // The shapes in drawing order, each with a one-pixel pen of the background colour.
    std::vector<Polygon> polygons;
    std::vector<Rect> marks;      // decimal points, colons and dashes
    uint32_t lit = 0;             // Param1, the brush of the marks
};

// The width of each of cells cells with gaps between them; none when there are no cells.
std::optional<int> CellWidth(int width, int cells, int gap);
// The seven segments of the cell starting at x0, in the order of DigitSegments.
std::array<Polygon, 7> CellSegments(int x0, int cellWidth, int thickness, int height, uint32_t lit,
                                    uint32_t unlit, const std::array<bool, 7> &segments);

// The display in slot s showing value (number mode) or the clock (date and time modes).
SegmentPlan PlanSegments(const screen_model::ElementTable &e, size_t s, int width, int height, int32_t value,
                         const drawing::ClockReading &clock);

} // namespace gauges
