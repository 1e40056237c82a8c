/*
 * Works out the curve chart as plain texts, points and lines, all from the arguments and with no
 * state kept between calls. planChart leads: it derives the label column and plot height from the
 * settings, then has curveLines read grid cells through curveValue, scale them with pixelHeight
 * and join them by mode in linesOf. The page size is computed from the same label column width, so
 * a full page of points fits beside the labels. Record positions count from 0 while grid row 0
 * holds the titles, hence the recurring + 1. The last functions map record numbers to rows and
 * print pages.
 */
#include "record_viewer/record_view/curve_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dabrin {

namespace {

// In the order of labelFontNames, which must change along with it. Layout takes the character
// width from here, not from the name: item 1 is called 12X24 but counts 14 pixels a character.
constexpr LabelFont kFonts[kLabelFonts] = {
    {12, 8, 16}, {19, 14, 24}, {24, 17, 32}, {36, 24, 48}, {48, 32, 64},
    {72, 48, 96}, {98, 64, 128}, {146, 96, 192}, {196, 128, 256}, {246, 160, 320},
};

// num / den rounded to the nearest integer, halves to even; den > 0.
int64_t roundedQuotient(int64_t num, int64_t den)
{
    // C++ division cuts toward zero, so a negative remainder is moved up and the quotient down to
    // get the floor: -7 / 2 gives -3 and -1, then -4 and 1.
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    // On an exact half only an odd quotient goes up: 5 / 2 stays 2, 7 / 2 becomes 4.
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return q;
}

// A height in pixels read as the 16-bit number it is stored in, so a negative one is beyond
// the top; nullopt past what a rounding can give.
std::optional<int> pixelHeight(int64_t value, const CurveSettings &curve, int base)
{
    // curveLines has already refused full equal to zero, which would divide by zero here. With
    // zero 0, full 50000 and base 319, the value 25000 gives 159.5 and rounds to 160.
    const double e = std::nearbyint(static_cast<double>(value - curve.zero) * base
                                    / static_cast<double>(curve.full - curve.zero));
    // Written as a negated comparison so that NaN fails too; the bound lies below 2^63, past which
    // the cast to int64_t would be undefined.
    if (!(std::fabs(e) < 9.0e18))
        return std::nullopt;
    // A height of -1 becomes 65535 and is cut to base, the top edge.
    const auto word = static_cast<uint16_t>(static_cast<int64_t>(e));
    return std::min<int>(word, base);
}

// Works on neighbouring pairs, so a single point draws nothing in any mode. Dots and bars emit
// both ends of a pair, which repeats the inner points: three points give two polyline lines but
// four dots or bars.
std::vector<QLine> linesOf(CurveMode mode, const std::vector<QPoint> &points, int base)
{
    std::vector<QLine> lines;
    if (points.size() < 2)
        return lines;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint a = points[i];
        const QPoint b = points[i + 1];
        switch (mode) {
        case CurveMode::Polyline:
            lines.emplace_back(a, b);
            break;
        case CurveMode::Dots:
            lines.emplace_back(a, a + QPoint(0, 1));
            lines.emplace_back(b, b + QPoint(0, 1));
            break;
        case CurveMode::Bars:
            lines.emplace_back(a, QPoint(a.x(), base));
            lines.emplace_back(b, QPoint(b.x(), base));
            break;
        case CurveMode::NotUsed:
            break;
        }
    }
    return lines;
}

} // namespace

LabelFont labelFont(int item)
{
    return kFonts[item >= 0 && item < kLabelFonts ? item : 0];
}

QStringList labelFontNames()
{
    return {QStringLiteral("8X16"), QStringLiteral("12X24"), QStringLiteral("16X32"), QStringLiteral("24X48"),
            QStringLiteral("32X64"), QStringLiteral("48X96"), QStringLiteral("64x128"), QStringLiteral("96x192"),
            QStringLiteral("128x256"), QStringLiteral("160x320")};
}

std::array<CurveSettings, kCurves> ChartSettings::defaultCurves()
{
    const auto modes = defaultModes();
    const uint32_t colours[kCurves] = {0xFF0000, 0x00FF00, 0x800080, 0x000000, 0x000000};
    const int64_t fulls[kCurves] = {50000, 40000, 30000, 20000, 10000};
    std::array<CurveSettings, kCurves> curves;
    // Filled by position, so the order of CurveSettings' fields matters: the two zeros after the
    // colour are pen style and width, the last is the zero value. Curve k reads grid column k + 3.
    for (size_t k = 0; k < kCurves; ++k)
        curves[k] = CurveSettings{modes[k], colours[k], 0, 0, static_cast<int>(k), fulls[k], 0};
    return curves;
}

std::array<CurveMode, kCurves> ChartSettings::defaultModes()
{
    return {CurveMode::Polyline, CurveMode::Dots, CurveMode::Bars, CurveMode::NotUsed, CurveMode::NotUsed};
}

// The defaults, 10000 down to 1 with one decimal, give 5 + 1 = 6 characters, and with the 8-pixel
// font a label column of 6 * 8 + 2 = 50 pixels.
int labelLength(const ChartSettings &s)
{
    const qsizetype top = QString::number(s.yMax).size() + (s.yMin < 0 ? 1 : 0);
    return static_cast<int>(std::max(top, QString::number(s.yMin).size())) + (s.decimals > 0 ? 1 : 0);
}

int labelColumnWidth(const ChartSettings &s)
{
    return s.noYLabels ? 0 : labelFont(s.yFont).charWidth * labelLength(s) + 2;
}

int xInfoHeight(const ChartSettings &s)
{
    return s.noXInfo ? 0 : labelFont(s.xFont).charHeight + 2;
}

int plotHeight(const ChartSettings &s)
{
    // The 22 rows include the scroll bar that planChart puts at height - 19. The defaults leave
    // 360 - 22 - 18 = 320.
    return s.height - 22 - xInfoHeight(s);
}

QString labelText(int64_t value, int decimals)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Negated as unsigned, because the smallest int64_t has no positive counterpart. The sign
    // stays apart so that the zero padding comes after it.
    QString digits = QString::number(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    if (decimals <= 0)
        return sign + digits;
    // Fewer digits than decimals are made up with zeros, so 5 with three decimals is 0.005.
    digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
    return sign + digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals);
}

std::vector<ChartText> yLabels(const ChartSettings &s)
{
    std::vector<ChartText> labels;
    // A single label would make n - 1 zero, the divisor for both value and position below.
    if (s.noYLabels || s.labelCount < 2)
        return labels;
    const int n = s.labelCount;
    const int cw = labelFont(s.yFont).charWidth;
    const int len = labelLength(s);
    const int span = s.height - (22 + 16 * s.yFont + xInfoHeight(s));
    for (int w = 0; w < n; ++w) {
        // Dividing by n - 1 puts the first label on yMax and the last on yMin. With the defaults
        // the values are 10000, 7500, 5000, 2501 and 1, shown as 1000.0 down to 0.1.
        const int64_t value = s.yMax - roundedQuotient((s.yMax - s.yMin) * w, n - 1);
        const QString text = labelText(value, s.decimals);
        // Shorter texts are moved right by whole characters so that they end in line: 750.0 in a
        // six-character column starts at x = 9.
        labels.push_back({text, QPoint((len - static_cast<int>(text.size())) * cw + 1, w * span / (n - 1) + 1)});
    }
    return labels;
}

int pageSizeFor(const ChartSettings &s)
{
    // Only whole point spacings count: (900 - 50) / 10 = 85 with the defaults.
    return (s.width - labelColumnWidth(s)) / kPointSpacing;
}

int takePageSize(int wanted, int records)
{
    // Keeping the page size only when it fitted the scroll bar's maximum (a limit of the
    // original window) left a first file of fewer than 86 records without curves and without
    // print pages, and one less than the records left the last record off the chart.
    return std::max(0, std::min(wanted, records));
}

std::optional<int> pageCount(int start, int end, int pageSize)
{
    if (start >= end || pageSize <= 0)
        return std::nullopt;
    const int span = end - start;
    // A part page counts as one: a span of 100 at 85 a page needs 2 pages, a span of 170 also 2.
    return span / pageSize + (span % pageSize != 0 ? 1 : 0);
}

QString pageCountText(int pages, int pageSize, Language language)
{
    const QString middle = language == Language::Chinese ? QStringLiteral(" / 每页打印数据点(")
                                                         : QStringLiteral(" / Page Dat Point(");
    return QString::number(pages) + middle + QString::number(pageSize) + QLatin1Char(')');
}

std::optional<int64_t> curveValue(const QString &text, DisplayFormat format)
{
    bool ok = false;
    if (format == DisplayFormat::Hex32)
        return std::nullopt;
    if (format == DisplayFormat::Float32) {
        const double v = text.toDouble(&ok);
        // The negated comparison refuses NaN as well, and infinities fail the bound, so the cast
        // below stays in range.
        if (!ok || !(std::fabs(v) < 1e15))
            return std::nullopt;
        return static_cast<int64_t>(std::nearbyint(v));
    }
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::vector<QLine> curveLines(const CurveSettings &curve, const RecordGrid &grid, DisplayFormat format,
                              int position, int pageSize, int labelWidth, int base)
{
    // Equal full and zero values leave no scale to divide by, fewer than two points make no line,
    // and a negative base means the chart is too low for a plot.
    if (curve.mode == CurveMode::NotUsed || curve.full == curve.zero || pageSize < 2 || base < 0)
        return {};
    std::vector<QPoint> points;
    for (int i = 0; i < pageSize; ++i) {
        const auto value = curveValue(grid.cell(curve.bufferPosition + 3, position + i + 1), format);
        const auto e = value ? pixelHeight(*value, curve, base) : std::nullopt;
        // The curve ends at the first value that cannot be drawn; later rows of the page are not
        // tried, so no line bridges a gap.
        if (!e)
            break;
        // Only the first point moves right, by half the pen width, which keeps a thick stroke out
        // of the label column.
        const int x = labelWidth + kPointSpacing * i + (i == 0 ? curve.penWidth / 2 : 0);
        points.emplace_back(x, base - *e);
    }
    return linesOf(curve.mode, points, base);
}

ChartPlan planChart(const ChartSettings &s, const RecordGrid &grid, DisplayFormat format, const ChartView &view)
{
    ChartPlan plan;
    const int w = s.width;
    const int h = s.height;
    plan.bitmap = QSize(w + 2, h + 2);
    plan.xHeight = xInfoHeight(s);
    plan.labelWidth = labelColumnWidth(s);
    const int lw = plan.labelWidth;
    plan.labels = yLabels(s);
    if (!s.noXInfo) {
        const int row = view.position + 1;
        plan.xInfo = ChartText{grid.cell(1, row) + QStringLiteral(" / ") + grid.cell(2, row) + QStringLiteral(" (")
                                   + QString::number(view.position + 1) + QLatin1Char('/')
                                   + QString::number(view.scrollMaximum + 1) + QLatin1Char(')'),
                               QPoint(lw, h - plan.xHeight - 20)};
    }
    plan.scrollBar = QRect(lw, h - 19, w - lw, 18);
    const int plot = plotHeight(s);
    // This QRect constructor includes both corners, so the frame is one pixel wider and higher
    // than the differences of the coordinates.
    plan.plotFrame = QRect(QPoint(lw, 0), QPoint(w + 2, plot + 1));
    if (!s.noGrid) {
        for (int u = 0; u < s.gridColumns; ++u) {
            // Multiplied before dividing, so the cut-off fractions do not add up: the sixth line
            // lies at 850 * 5 / 6 = 708 pixels from the labels, not 5 * 141 = 705. With no columns
            // the loop does not run and nothing is divided by zero.
            const int x = (w - lw) * u / s.gridColumns + lw;
            plan.gridLines.emplace_back(x, 0, x, plot);
        }
        for (int v = 0; v < s.gridRows; ++v) {
            const int y = plot * v / s.gridRows;
            plan.gridLines.emplace_back(lw, y, w + 1, y);
        }
    }
    // The base is the plot's bottom pixel row, so a value at full scale lands on y = 0 and one at
    // zero on plot - 1.
    for (size_t k = 0; k < kCurves; ++k)
        plan.curves[k] = curveLines(s.curves[k], grid, format, view.position, view.pageSize, lw, plot - 1);
    return plan;
}

int firstRecordNumber(const RecordGrid &grid)
{
    bool ok = false;
    const int first = grid.cell(0, 1).toInt(&ok);
    // The print range runs to first + rows; a number so large that it would not is no number here.
    if (!ok || first > std::numeric_limits<int>::max() - grid.rowCount())
        return 0;
    return first;
}

QString recordStamp(const RecordGrid &grid, int first, int recordNumber)
{
    // Widened first, since the difference of two ints may not fit an int. With first 501, record
    // 503 is row 3.
    const int64_t row = static_cast<int64_t>(recordNumber) - first + 1;
    // A number below first would otherwise reach the title row or a negative one.
    if (recordNumber < first || row >= grid.rowCount())
        return {};
    return grid.cell(1, static_cast<int>(row)) + QLatin1Char(' ') + grid.cell(2, static_cast<int>(row));
}

int firstPrintPosition(int start, int first, int pageSize)
{
    if (pageSize <= 0)
        return 0;
    // The integer division drops the part page: start 200, first 1 and 85 a page give 199 / 85 =
    // 2, so position 170, the page of records 171 to 255.
    return (start - first) / pageSize * pageSize;
}

} // namespace dabrin
