#include "list_export/report/list_report.h"

#include "list_export/report/report_colors.h"
#include "platform/local_formats.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace folivo {

namespace {

// Band heights and positions of the design, mm from the band's top.
constexpr double kHeaderHeight = 27.781;
constexpr double kFooterHeight = 17.992;
constexpr double kTitleLeft = 64.823, kTitleTop = 4.763;
constexpr double kCaptionTop = 18.256;
constexpr double kDataTop = 1.588;
constexpr double kRowBottomGap = 0.794;   // the region's own top gap, kept below the texts too
constexpr double kBarLeft = kRuleLeft, kBarWidth = kRuleWidth, kBarHeight = 0.588;
constexpr double kHeaderBarTop = 25.665;
constexpr double kFooterTextLeft = 127, kFooterTextTop = 3.44;
constexpr double kLogoLeft = 90.488, kLogoTop = 1.588;

constexpr double kHeaderTop = kMargin;
constexpr double kDetailTop = kMargin + kHeaderHeight;
constexpr double kFooterTop = kPaperHeight - kMargin - kFooterHeight;

QPointF at(double left, double top)
{
    return QPointF(kMargin + left, top);
}

} // namespace

double columnLeft(const std::vector<ListColumn> &columns, size_t k)
{
    double units = 0;
    for (size_t i = 0; i < k && i < columns.size(); ++i)
        units += columns[i].width;
    return 10.85 + 0.254 * units;
}

namespace {

bool onPaper(const std::vector<double> &lefts, const std::vector<double> &widest)
{
    for (size_t k = 0; k < lefts.size(); ++k)
        if (lefts[k] + widest[k] > kTextsRight)
            return false;
    return true;
}

// The measured lefts drawn together towards the first column until the last text ends at the
// rules' end, then each column held within them.
std::vector<double> shrunkToFit(std::vector<double> lefts, const std::vector<double> &widest)
{
    const double start = lefts.front();
    const double span = lefts.back() - start;
    const double room = kTextsRight - widest.back() - start;
    const double factor = span > 0 ? std::clamp(room / span, 0.0, 1.0) : 1.0;
    for (size_t k = 0; k < lefts.size(); ++k)
        lefts[k] = std::max(0.0, std::min(start + (lefts[k] - start) * factor, kTextsRight - widest[k]));
    return lefts;
}

int digitsOf(uint32_t n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// A field of the stamp is its low byte, written with at least two digits.
int fieldDigits(unsigned n) { return std::max(2, digitsOf(n & 0xFF)); }

int stampDigits(const records::RecordTime &t)
{
    return digitsOf(t.year) + fieldDigits(t.month) + fieldDigits(t.day) + fieldDigits(t.hour) + fieldDigits(t.minute)
           + fieldDigits(t.second);
}

// What can differ between the records in each cell: the stamp has a fixed form but for its
// digit count, a value only its digits; only alarm texts differ as texts, each measured once.
struct CellSpread {
    std::array<int, kListCells> digits{};   // per cell, 0 where no record has a number
    QSet<QString> texts;                    // the alarm texts of cell 2
};

CellSpread cellSpread(const RecordList &records)
{
    CellSpread spread;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::span<const uint8_t> bytes = records.recordBytes(i);
        if (records.kind() == records::RecordKind::Buffer) {
            const auto record = records::decodeBufferRecord(bytes);
            if (!record)
                continue;
            spread.digits[0] = std::max(spread.digits[0], stampDigits(record->time));
            for (size_t v = 0; v < records::kBufferValues; ++v)
                spread.digits[v + 1] = std::max(spread.digits[v + 1], digitsOf(record->values[v]));
        } else {
            const auto record = records::decodeAlarmRecord(bytes);
            if (!record)
                continue;
            spread.digits[0] = std::max(spread.digits[0], stampDigits(record->time));
            spread.digits[1] = std::max(spread.digits[1], digitsOf(record->number));
            const std::u16string text = records::alarmText(*record);
            spread.texts.insert(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        }
    }
    return spread;
}

// The widest text of each column at one point: widths grow with the size in proportion, so the
// layout can try any size from these.
std::vector<double> widestPerPoint(const std::vector<ListColumn> &columns, size_t count, const RecordList &records)
{
    const TextWidths widths(QStringLiteral("宋体"), 1);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, widths.of(QString(QLatin1Char(c))));
    const CellSpread spread = cellSpread(records);
    std::vector<double> widest(count);
    for (size_t k = 0; k < count; ++k) {
        widest[k] = widths.of(captionText(columns[k].caption));
        if (k >= static_cast<size_t>(kDataTexts))
            continue;
        double cell = spread.digits[k] * digit;
        if (k == 0 && spread.digits[0] > 0)
            cell += widths.of(QStringLiteral("--/::"));
        if (k == 2 && records.kind() != records::RecordKind::Buffer) {
            for (const QString &text : spread.texts)
                cell = std::max(cell, widths.of(text));
        }
        widest[k] = std::max(widest[k], cell);
    }
    return widest;
}

// Each column past the widest text before it and the gap, where its width does not already
// place it further right.
std::vector<double> measuredLefts(const std::vector<ListColumn> &columns, const std::vector<double> &widest)
{
    std::vector<double> lefts;
    for (size_t k = 0; k < widest.size(); ++k) {
        const double byWidth = columnLeft(columns, k);
        lefts.push_back(k == 0 ? byWidth : std::max(byWidth, lefts[k - 1] + widest[k - 1] + kColumnGap));
    }
    return lefts;
}

// The measured lefts pulled in from the right edge, each column keeping the widest text before
// it and the gap; empty when the texts do not fit side by side on the paper.
std::optional<std::vector<double>> pulledTogether(std::vector<double> lefts, const std::vector<double> &widest)
{
    const size_t last = lefts.size() - 1;
    lefts[last] = std::min(lefts[last], kTextsRight - widest[last]);
    for (size_t k = last; k-- > 0;)
        lefts[k] = std::min(lefts[k], lefts[k + 1] - widest[k] - kColumnGap);
    if (lefts[0] < 0)
        return std::nullopt;
    return lefts;
}

std::vector<double> scaled(const std::vector<double> &perPoint, int pointSize)
{
    std::vector<double> widest;
    for (const double w : perPoint)
        widest.push_back(w * pointSize);
    return widest;
}

} // namespace

ColumnPlan planColumns(const std::vector<ListColumn> &columns, const RecordList &records, int dataSize)
{
    const size_t count = std::min<size_t>(columns.size(), kCaptionLabels);
    if (count == 0)
        return {dataSize, {}};
    const std::vector<double> perPoint = widestPerPoint(columns, count, records);
    for (int size = std::max(dataSize, 1); size >= 1; --size) {
        const std::vector<double> widest = scaled(perPoint, size);
        std::vector<double> measured = measuredLefts(columns, widest);
        if (onPaper(measured, widest))
            return {size, std::move(measured)};
        // Columns that keep apart only past the rules' end are drawn together; a value that
        // runs into the time is never printed while a smaller size keeps them apart.
        if (auto together = pulledTogether(std::move(measured), widest))
            return {size, std::move(*together)};
    }
    const std::vector<double> widest = scaled(perPoint, dataSize);
    return {dataSize, shrunkToFit(measuredLefts(columns, widest), widest)};
}

std::vector<double> columnLefts(const std::vector<ListColumn> &columns, const RecordList &records, int dataSize)
{
    return planColumns(columns, records, dataSize).lefts;
}

int32_t columnTextColor(const ListReportSettings &settings, const ListColumn &column)
{
    if (!settings.perColumnColor)
        return settings.dataColor;
    return (column.color & 0xFFFFFF) == kWhite ? kBlack : column.color;
}

QString captionText(const QString &caption)
{
    qsizetype start = 0;
    while (start < caption.size() && caption[start].unicode() <= u' ')
        ++start;
    return caption.mid(start);
}

QString footerText(const QString &title, const QDateTime &at)
{
    return title + QStringLiteral("  ") + platform::shortDateText(at.date()) + QStringLiteral("  ") +
           platform::longTimeText(at.time());
}

ListReport::ListReport(ListReportSettings settings, RecordList records)
    : settings_(std::move(settings)), records_(std::move(records))
{
    ColumnPlan plan = planColumns(settings_.columns, records_, settings_.dataSize);
    dataSize_ = plan.dataSize;
    lefts_ = std::move(plan.lefts);
}

double ListReport::rowHeight() const
{
    return kDataTop + lineHeight(dataSize_) + kRowBottomGap;
}

int ListReport::rowsPerPage() const
{
    const double room = kFooterTop - kDetailTop;
    return std::max(1, static_cast<int>(std::floor(room / rowHeight())));
}

int ListReport::pageCount() const
{
    const size_t perPage = static_cast<size_t>(rowsPerPage());
    return std::max<int>(1, static_cast<int>((records_.size() + perPage - 1) / perPage));
}

ReportPage ListReport::page(int index) const
{
    ReportPage page;
    addHeader(page);
    const size_t perPage = static_cast<size_t>(rowsPerPage());
    const size_t first = static_cast<size_t>(std::max(index, 0)) * perPage;
    for (size_t i = first; i < records_.size() && i < first + perPage; ++i)
        addRow(page, records_.row(i), kDetailTop + static_cast<double>(i - first) * rowHeight());
    addFooter(page);
    return page;
}

void ListReport::addHeader(ReportPage &page) const
{
    page.texts.push_back({QStringLiteral("ppLabel1"), settings_.title, at(kTitleLeft, kHeaderTop + kTitleTop),
                          QStringLiteral("黑体"), settings_.titleSize, settings_.titleColor});
    const auto &columns = settings_.columns;
    for (size_t k = 0; k < columns.size() && k < kCaptionLabels; ++k)
        page.texts.push_back({QStringLiteral("ListN%1").arg(k + 1), captionText(columns[k].caption),
                              at(lefts_[k], kHeaderTop + kCaptionTop), QStringLiteral("宋体"),
                              dataSize_, columnTextColor(settings_, columns[k])});
    page.bars.push_back({QStringLiteral("ppShape1"),
                         QRectF(at(kBarLeft, kHeaderTop + kHeaderBarTop), QSizeF(kBarWidth, kBarHeight)), kBlue});
}

void ListReport::addRow(ReportPage &page, const ListRow &row, double top) const
{
    const auto &columns = settings_.columns;
    for (size_t k = 0; k < columns.size() && k < kDataTexts; ++k)
        page.texts.push_back({QStringLiteral("ppDBN%1").arg(k + 1), row[k], at(lefts_[k], top + kDataTop),
                              QStringLiteral("宋体"), dataSize_, columnTextColor(settings_, columns[k])});
}

void ListReport::addFooter(ReportPage &page) const
{
    page.bars.push_back(
        {QStringLiteral("ppShape2"), QRectF(at(kBarLeft, kFooterTop), QSizeF(kBarWidth, kBarHeight)), kBlue});
    page.pictures.push_back({QStringLiteral("ppImage1"),
                             QRectF(at(kLogoLeft, kFooterTop + kLogoTop), pictureSize(settings_.logo)),
                             settings_.logo});
    page.texts.push_back({QStringLiteral("ppLabel3"), settings_.footer,
                          at(kFooterTextLeft, kFooterTop + kFooterTextTop), QStringLiteral("Arial"), 10, kOlive});
}

} // namespace folivo

namespace folivo {

ListReportSettings listReportSettings(const FolivoJob &job, QImage logo, const QDateTime &at)
{
    const DialogState &state = job.options.state;
    ListReportSettings settings;
    settings.title = job.options.title;
    settings.titleSize = state.titleSize;
    settings.titleColor = state.titleColor;
    settings.dataSize = state.dataSize;
    settings.dataColor = state.dataColor;
    settings.perColumnColor = job.options.perColumnColor();
    settings.columns = listColumns(job.request);
    settings.logo = std::move(logo);
    settings.footer = footerText(job.options.title, at);
    return settings;
}

} // namespace folivo
