/*
 * Lays out the one page of the screen print and prepares its picture. screenPrintSettings gathers
 * the job's values; screenPrintPage turns them into bars, pictures and texts in millimetres, with
 * the frame from pictureFrame and the pixels from processedScreenPicture. Grey reduction runs each
 * pixel through brightness and then one of the level functions. A request width of 0 leaves the
 * picture out and the title and footer texts empty.
 */
#include "list_export/report/screen_print.h"

#include "list_export/report/list_report.h"
#include "list_export/report/report_colors.h"
#include "records/export_request/export_request_parse.h"

#include <algorithm>

namespace folivo {

namespace {

constexpr double kBandHeight = 13.229;   // title and footer
constexpr double kTitleLeft = 5.821, kTitleTop = 2.646, kTitleWidth = 189.971;
constexpr double kBarLeft = 6.085, kBarWidth = 189.98, kBarHeight = 0.588, kTitleBarTop = 12.7;
constexpr double kPictureLeft = 6.085, kPictureTop = 5.556, kPictureWidth = 189.98;
constexpr double kLogoLeft = 90.488, kLogoTop = 1.588;
constexpr double kFooterTextLeft = 118.798, kFooterTextTop = 3.44;

constexpr double kDetailTop = kMargin + kBandHeight;
constexpr double kFooterTop = kPaperHeight - kMargin - kBandHeight;
// A picture taller than this would leave its page: paper less margins, bands and the picture's top.
constexpr int64_t kMostPictureHeight = 279400 - 2 * 6350 - 2 * 13229 - 5556;

template <typename Level>
QImage reduced(const QImage &picture, Level level)
{
    if (picture.isNull())
        return picture;
    // Three bytes to the pixel let the loop work alike for different source formats; the
    // conversion at the end brings back the caller's format.
    QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar *line = rgb.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            uchar *p = line + 3 * x;
            const auto grey = static_cast<uchar>(level(brightness(p[0], p[1], p[2])));
            p[0] = p[1] = p[2] = grey;
        }
    }
    return rgb.convertToFormat(picture.format());
}

// Only the left margin is added here; callers pass a top that already counts from the paper's
// edge.
QPointF at(double left, double top)
{
    return QPointF(kMargin + left, top);
}

} // namespace

int brightness(int red, int green, int blue)
{
    return (55 * red + 151 * green + 28 * blue) >> 8;
}

int greyLevel2(int y)
{
    return y <= 128 ? 0 : 255;
}

int greyLevel4(int y)
{
    if (y <= 64)
        return 0;
    if (y <= 128)
        return 96;
    return y <= 192 ? 160 : 255;
}

int greyLevel16(int y)
{
    // Above 16, each run of 16 values shares one level: 17 to 32 give 24, and white's 233 gives 16
    // * 15 - 8 = 232.
    return y <= 16 ? 0 : 16 * ((y + 15) / 16) - 8;
}

QImage Grizzle2(const QImage &picture)
{
    return reduced(picture, greyLevel2);
}

QImage Grizzle4(const QImage &picture)
{
    return reduced(picture, greyLevel4);
}

QImage Grizzle16(const QImage &picture)
{
    return reduced(picture, greyLevel16);
}

QImage pReverseColor(const QImage &picture)
{
    if (picture.isNull())
        return picture;
    QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar *line = rgb.scanLine(y);
        for (int x = 0; x < 3 * rgb.width(); ++x)
            line[x] = static_cast<uchar>(255 - line[x]);
    }
    return rgb;
}

QImage processedScreenPicture(const QImage &picture, int colorMode, int greyLevels)
{
    QImage result = picture;
    // Mode 0 only reduces, 2 inverts and reduces, 3 only inverts, and other modes leave the
    // picture alone. Inverting comes first, so the level is chosen from the inverted colour: black
    // becomes 255, its brightness 233, and with two levels it prints white.
    if (colorMode == 2 || colorMode == 3)
        result = pReverseColor(result);
    if (colorMode != 0 && colorMode != 2)
        return result;
    switch (greyLevels) {
    case 0:
        return Grizzle2(result);
    case 1:
        return Grizzle4(result);
    case 2:
        return Grizzle16(result);
    default:
        return result;
    }
}

std::optional<int64_t> pictureHeight(const QString &widthLine, const QString &heightLine)
{
    const int64_t width = records::decimalOr(widthLine, 320);
    const int64_t height = records::decimalOr(heightLine, 240);
    // Tested before the division below. A line that is no number counts as 320 and so passes.
    if (width == 0)
        return std::nullopt;
    // 320 by 240 gives 240 * 200000 / 320 = 150000, which is 150 mm. Negative results become 0,
    // and those beyond the page's room are cut to 234686.
    return std::clamp<int64_t>(height * 200000 / width, 0, kMostPictureHeight);
}

std::optional<QRectF> pictureFrame(const QString &widthLine, const QString &heightLine)
{
    const auto height = pictureHeight(widthLine, heightLine);
    if (!height)
        return std::nullopt;
    const QPointF topLeft = at(kPictureLeft, kDetailTop + kPictureTop);
    // Not 0 here, since pictureHeight has already returned a height for the same line.
    const int64_t width = records::decimalOr(widthLine, 320);
    const int64_t screenHeight = records::decimalOr(heightLine, 240);
    // The height the full width asks for, before the page's room cut it.
    const double wanted = static_cast<double>(screenHeight) * 200.0 / static_cast<double>(width);
    // A height equal to the limit may have been cut or may just fit; wanted tells the two apart.
    if (*height < kMostPictureHeight || wanted <= kMostPictureHeight / 1000.0)
        return QRectF(topLeft, QSizeF(kPictureWidth, *height / 1000.0));
    // For 240 by 400, wanted is 333.33 mm against 234.686 mm of room, so the width shrinks to
    // 189.98 * 234.686 / 333.33 = 133.76 mm and the frame moves right by 28.11 mm.
    const double narrower = kPictureWidth * (kMostPictureHeight / 1000.0) / wanted;
    return QRectF(topLeft + QPointF((kPictureWidth - narrower) / 2, 0), QSizeF(narrower, kMostPictureHeight / 1000.0));
}

ScreenPrintSettings screenPrintSettings(const FolivoJob &job, QImage picture, QImage logo, const QDateTime &at)
{
    ScreenPrintSettings settings;
    settings.title = job.options.title;
    settings.titleSize = job.options.state.titleSize;
    settings.titleColor = job.options.state.titleColor;
    settings.widthLine = job.request.line(3);
    settings.heightLine = job.request.line(4);
    settings.colorMode = job.options.state.color01;
    settings.greyLevels = job.options.state.comboBox1;
    settings.picture = std::move(picture);
    settings.logo = std::move(logo);
    settings.footer = footerText(job.options.title, at);
    return settings;
}

ReportPage screenPrintPage(const ScreenPrintSettings &settings)
{
    ReportPage page;
    page.bars.push_back({QStringLiteral("ppShape1"), QRectF(at(kBarLeft, kMargin + kTitleBarTop), QSizeF(kBarWidth, kBarHeight)), kBlue});
    page.bars.push_back({QStringLiteral("ppShape2"), QRectF(at(kBarLeft, kFooterTop), QSizeF(kBarWidth, kBarHeight)), kBlue});
    page.pictures.push_back({QStringLiteral("ppImage1"), QRectF(at(kLogoLeft, kFooterTop + kLogoTop), pictureSize(settings.logo)), settings.logo});
    ReportText title{QStringLiteral("ppLabel1"), QString(), at(kTitleLeft, kMargin + kTitleTop), QStringLiteral("黑体"), 20, kNavy, kTitleWidth};
    ReportText footer{QStringLiteral("ppLabel3"), QString(), at(kFooterTextLeft, kFooterTop + kFooterTextTop), QStringLiteral("Arial"), 10, kOlive};
    // A width of 0 ends the preparation before the picture and the run-time texts.
    const auto frame = pictureFrame(settings.widthLine, settings.heightLine);
    if (frame) {
        page.pictures.push_back({QStringLiteral("ppImage2"), *frame,
                                 processedScreenPicture(settings.picture, settings.colorMode, settings.greyLevels)});
        title.text = settings.title;
        title.pointSize = settings.titleSize;
        title.color = settings.titleColor;
        footer.text = settings.footer;
    }
    // Both texts are added even without a frame, so that a lookup by name still finds them, then
    // with empty text.
    page.texts.push_back(title);
    page.texts.push_back(footer);
    return page;
}

} // namespace folivo
