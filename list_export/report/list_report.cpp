#include "list_export/report/list_report.h"

#include "list_export/report/report_colors.h"
#include "platform/local_formats.h"

#include <algorithm>
#include <cmath>

namespace folivo {

namespace {

// Band heights and positions of the design, mm from the band's top.
constexpr double kHeaderHeight = 27.781;
constexpr double kFooterHeight = 17.992;
constexpr double kTitleLeft = 64.823, kTitleTop = 4.763;
constexpr double kCaptionTop = 18.256;
constexpr double kDataTop = 1.588;
constexpr double kRowBottomGap = 0.794;   // the region's own top gap, kept below the texts too
constexpr double kBarLeft = 6.085, kBarWidth = 189.98, kBarHeight = 0.588;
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
        if (lefts[k] + widest[k] > kPrintableWidth)
            return false;
    return true;
}

// The measured lefts drawn together towards the first column until the last text ends at the
// paper's edge, then each column held on the paper.
std::vector<double> shrunkToFit(std::vector<double> lefts, const std::vector<double> &widest)
{
    const double start = lefts.front();
    const double span = lefts.back() - start;
    const double room = kPrintableWidth - widest.back() - start;
    const double factor = span > 0 ? std::clamp(room / span, 0.0, 1.0) : 1.0;
    for (size_t k = 0; k < lefts.size(); ++k)
        lefts[k] = std::max(0.0, std::min(start + (lefts[k] - start) * factor, kPrintableWidth - widest[k]));
    return lefts;
}

} // namespace

std::vector<double> columnLefts(const std::vector<ListColumn> &columns, const RecordList &records, int dataSize)
{
    const TextWidths widths(QStringLiteral("宋体"), dataSize);
    const size_t count = std::min<size_t>(columns.size(), kCaptionLabels);
    if (count == 0)
        return {};
    std::vector<double> widest(count);
    for (size_t k = 0; k < count; ++k)
        widest[k] = widths.of(captionText(columns[k].caption));
    for (size_t i = 0; i < records.size(); ++i) {
        const ListRow row = records.row(i);
        for (size_t k = 0; k < count && k < kDataTexts; ++k)
            widest[k] = std::max(widest[k], widths.of(row[k]));
    }
    std::vector<double> measured;
    std::vector<double> byWidths;
    for (size_t k = 0; k < count; ++k) {
        byWidths.push_back(columnLeft(columns, k));
        measured.push_back(k == 0 ? byWidths[0] : std::max(byWidths[k], measured[k - 1] + widest[k - 1] + kColumnGap));
    }
    if (onPaper(measured, widest))
        return measured;
    if (onPaper(byWidths, widest))
        return byWidths;
    return shrunkToFit(std::move(measured), widest);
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
    : settings_(std::move(settings)), records_(std::move(records)),
      lefts_(columnLefts(settings_.columns, records_, settings_.dataSize))
{
}

double ListReport::rowHeight() const
{
    return kDataTop + lineHeight(settings_.dataSize) + kRowBottomGap;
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
                              settings_.dataSize, columnTextColor(settings_, columns[k])});
    page.bars.push_back({QStringLiteral("ppShape1"),
                         QRectF(at(kBarLeft, kHeaderTop + kHeaderBarTop), QSizeF(kBarWidth, kBarHeight)), kBlue});
}

void ListReport::addRow(ReportPage &page, const ListRow &row, double top) const
{
    const auto &columns = settings_.columns;
    for (size_t k = 0; k < columns.size() && k < kDataTexts; ++k)
        page.texts.push_back({QStringLiteral("ppDBN%1").arg(k + 1), row[k], at(lefts_[k], top + kDataTop),
                              QStringLiteral("宋体"), settings_.dataSize, columnTextColor(settings_, columns[k])});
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
