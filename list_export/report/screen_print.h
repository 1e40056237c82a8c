// The screen print's page: the screen picture scaled to the page width, optionally inverted and
// reduced to grey levels, under the title and above the footer.
#pragma once

#include "list_export/job/job_options.h"
#include "list_export/report/report_page.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>

#include <optional>

namespace folivo {

// Y = (55 R + 151 G + 28 B) >> 8: the weights add up to 234, so white is 233, not 255.
int brightness(int red, int green, int blue);

// The grey level of a brightness: two, four or sixteen levels.
int greyLevel2(int y);
int greyLevel4(int y);
int greyLevel16(int y);

// Every pixel becomes R = G = B = its grey level; the picture keeps its pixel format.
QImage Grizzle2(const QImage &picture);
QImage Grizzle4(const QImage &picture);
QImage Grizzle16(const QImage &picture);
// Every colour byte becomes 255 - itself; the result is a 24-bit picture.
QImage pReverseColor(const QImage &picture);

// Color01: inverted for choices 2 and 3; reduced by the grey-level choice for 0 and 2.
QImage processedScreenPicture(const QImage &picture, int colorMode, int greyLevels);

// Height of the printed picture in thousandths of a millimetre: H * 200000 div W of the request's
// width and height lines (320 and 240 when they are not numbers), at most the room on the page.
// nullopt for a width of 0, which stops the page's preparation.
std::optional<int64_t> pictureHeight(const QString &widthLine, const QString &heightLine);

// The printed picture's frame in mm: the full 189.98 mm wide and pictureHeight high, unless that
// height had to be cut to the room on the page; then narrower in the screen's proportion and
// centred, so that a tall screen is not squashed. nullopt as pictureHeight.
std::optional<QRectF> pictureFrame(const QString &widthLine, const QString &heightLine);

struct ScreenPrintSettings {
    QString title;
    int titleSize = 20;
    int32_t titleColor = 0x800000;
    QString widthLine, heightLine;   // request lines 3 and 4
    int colorMode = 0;               // Color01
    int greyLevels = 2;              // ComboBox1
    QImage picture;                  // OPTemp.Bmp as loaded; null when there was none
    QImage logo;
    QString footer;
};

ScreenPrintSettings screenPrintSettings(const FolivoJob &job, QImage picture, QImage logo, const QDateTime &at);

ReportPage screenPrintPage(const ScreenPrintSettings &settings);

} // namespace folivo
