/*
 * Finds, measures and paints the parts of a laid-out page, whose positions stay in millimetres
 * until they are drawn. paintReportPage multiplies them by dotsPerMm, so the same page fits
 * devices of different resolution. Font sizes go from points through millimetres to pixels both in
 * paintText and in TextWidths, so that widths measured for a layout match the drawn text closely.
 */
#include "list_export/report/report_page.h"

#include "list_export/report/report_colors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace folivo {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
// 4.826 mm for a 12 pt line: the height the designs give their 12 pt texts.
constexpr double kLineSpacing = 4.826 / (12 * kMmPerPoint);

// The pointer leads into the page's own vector: it holds until that vector grows or the page goes,
// and is null when no item has the name. Of equal names the first is found.
template <typename T>
const T *findNamed(const std::vector<T> &items, const QString &name)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const T &item) { return item.name == name; });
    return it == items.end() ? nullptr : &*it;
}

QRectF toDevice(const QRectF &mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

void paintText(QPainter &painter, const ReportText &text, double dotsPerMm)
{
    QFont font(text.family);
    // 12 pt at 600 dpi, 23.62 dots to the millimetre, gives 100 pixels. A very small scale rounds
    // to 0, which is no valid pixel size, hence the least of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.pointSize * kMmPerPoint * dotsPerMm))));
    painter.setFont(font);
    painter.setPen(platformColor(text.color));
    const double height = lineHeight(text.pointSize);
    if (text.centredWidth > 0) {
        const QRectF box(text.topLeft, QSizeF(text.centredWidth, height));
        painter.drawText(toDevice(box, dotsPerMm), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text.text);
        return;
    }
    const QRectF box(text.topLeft, QSizeF(kPaperWidth, height));
    painter.drawText(toDevice(box, dotsPerMm), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text.text);
}

} // namespace

const ReportText *ReportPage::text(const QString &name) const
{
    return findNamed(texts, name);
}

const ReportPicture *ReportPage::picture(const QString &name) const
{
    return findNamed(pictures, name);
}

// Measured at a large pixel size and scaled, as paintText sizes its fonts in pixels per mm.
constexpr int kReferencePixels = 400;

struct TextWidths::Metrics {
    QFontMetricsF metrics;
};

// For 12 pt one reference pixel is 12 * 0.3528 / 400 = 0.0106 mm, so an advance of 1000 pixels
// measures 10.6 mm.
TextWidths::TextWidths(const QString &family, int pointSize) : scale_(pointSize * kMmPerPoint / kReferencePixels)
{
    QFont font(family);
    font.setPixelSize(kReferencePixels);
    metrics_ = std::make_unique<Metrics>(Metrics{QFontMetricsF(font)});
}

// Defined here because the unique_ptr can delete Metrics only where that type is complete.
TextWidths::~TextWidths() = default;

double TextWidths::of(const QString &text) const
{
    return metrics_->metrics.horizontalAdvance(text) * scale_;
}

double lineHeight(int pointSize)
{
    return pointSize * kMmPerPoint * kLineSpacing;
}

QSizeF pictureSize(const QImage &image)
{
    const auto dotsPerMm = [](int dotsPerMeter) { return dotsPerMeter > 0 ? dotsPerMeter / 1000.0 : 96 / 25.4; };
    return QSizeF(image.width() / dotsPerMm(image.dotsPerMeterX()), image.height() / dotsPerMm(image.dotsPerMeterY()));
}

void paintReportPage(QPainter &painter, const ReportPage &page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Bars, then pictures, then texts: where they overlap, the later kind covers the earlier.
    for (const ReportBar &bar : page.bars)
        painter.fillRect(toDevice(bar.rect, dotsPerMm), platformColor(bar.color));
    for (const ReportPicture &picture : page.pictures) {
        if (!picture.image.isNull())
            painter.drawImage(toDevice(picture.rect, dotsPerMm), picture.image);
    }
    for (const ReportText &text : page.texts)
        paintText(painter, text, dotsPerMm);
    painter.restore();
}

} // namespace folivo
