// The curve chart without a window: label column, Y labels, grid, page size and page count, and
// the lines of up to five curves read from the record grid.
#pragma once

#include "record_viewer/record_view/display_format.h"
#include "record_viewer/record_view/record_grid.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dabrin {

inline constexpr int kCurves = 5;
inline constexpr int kLabelFonts = 10;
inline constexpr int kPointSpacing = 10;

struct LabelFont {
    int size;
    int charWidth;
    int charHeight;
};
// Items outside the list read as the first.
LabelFont labelFont(int item);
QStringList labelFontNames();

enum class CurveMode { NotUsed = 0, Polyline = 1, Dots = 2, Bars = 3 };

struct CurveSettings {
    CurveMode mode = CurveMode::NotUsed;
    uint32_t colour = 0;   // 0xRRGGBB
    int penStyle = 0;      // the line-style list's item: Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame
    int penWidth = 0;      // the width list's item: "1p" is 0, drawn one pixel wide
    int bufferPosition = 0;   // value column bufferPosition + 3 of the grid
    int64_t full = 0;
    int64_t zero = 0;
};

struct ChartSettings {
    int width = 900;
    int height = 360;
    int gridColumns = 6;
    int gridRows = 10;
    uint32_t background = 0x000000;
    uint32_t gridColour = 0x6C6C6C;
    bool noGrid = false;
    bool noXInfo = false;
    bool noYLabels = false;
    uint32_t xInfoColour = 0xFF00FF;
    int xFont = 0;
    int64_t yMax = 10000;
    int64_t yMin = 1;
    int decimals = 1;
    int labelCount = 5;
    uint32_t labelColour = 0xFFFF00;
    int yFont = 0;
    std::array<CurveSettings, kCurves> curves = defaultCurves();

    static std::array<CurveSettings, kCurves> defaultCurves();
    static std::array<CurveMode, kCurves> defaultModes();
};

// Characters of the longer of the axis's maximum and minimum, one more for a negative minimum
// and one for decimals. The labels are the axis's own: each curve is drawn against its own
// full-scale and zero values.
int labelLength(const ChartSettings &s);
// The label column's width lw; 0 without labels.
int labelColumnWidth(const ChartSettings &s);
// The X-axis information's height xh; 0 without it.
int xInfoHeight(const ChartSettings &s);
// H' = H − 22 − xh, the plot area's height.
int plotHeight(const ChartSettings &s);

// A scaled label value with a point before its last decimals digits.
QString labelText(int64_t value, int decimals);

struct ChartText {
    QString text;
    QPoint at;
};
std::vector<ChartText> yLabels(const ChartSettings &s);

// The records a page would show, (W − lw) div 10.
int pageSizeFor(const ChartSettings &s);
// The records a page shows: the page size wanted, or every record of a shorter file.
int takePageSize(int wanted, int records);
// nullopt unless start < end and pageSize > 0.
std::optional<int> pageCount(int start, int end, int pageSize);
QString pageCountText(int pages, int pageSize, Language language);

// A grid value the curves can draw; nullopt for an empty cell, a text that is no number, every
// hexadecimal value and floats beyond what a pixel height can come from.
std::optional<int64_t> curveValue(const QString &text, DisplayFormat format);

// Pixel lines of one curve over one page, base the plot height less one.
std::vector<QLine> curveLines(const CurveSettings &curve, const RecordGrid &grid, DisplayFormat format,
                              int position, int pageSize, int labelWidth, int base);

// The whole picture in drawing order.
struct ChartPlan {
    QSize bitmap;
    int labelWidth = 0;
    int xHeight = 0;
    std::vector<ChartText> labels;
    std::optional<ChartText> xInfo;
    QRect scrollBar;
    QRect plotFrame;             // from (lw, 0) to (W + 2, H' + 1)
    std::vector<QLine> gridLines;
    std::array<std::vector<QLine>, kCurves> curves;
};

struct ChartView {
    int position = 0;        // the first record shown, 0 = grid row 1
    int scrollMaximum = 0;   // records − 1
    int pageSize = 0;
};

ChartPlan planChart(const ChartSettings &s, const RecordGrid &grid, DisplayFormat format, const ChartView &view);

// The print range and its record stamps: the record numbered first + r − 1 is grid row r. The
// first number is 0 when it is none, or when the range would not fit an int.
int firstRecordNumber(const RecordGrid &grid);
QString recordStamp(const RecordGrid &grid, int first, int recordNumber);
// The scroll position of the page that holds the start record.
int firstPrintPosition(int start, int first, int pageSize);

} // namespace dabrin
