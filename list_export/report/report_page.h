// A laid-out report page: texts, bars and pictures at positions in millimetres from the paper's
// top left corner, drawn by one painter onto a printer, a preview or an image.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace folivo {

// Letter paper with 6.35 mm margins on every side, as both report designs have it.
inline constexpr double kPaperWidth = 215.9;
inline constexpr double kPaperHeight = 279.4;
inline constexpr double kMargin = 6.35;

struct ReportText {
    QString name;            // the design's object name: "ppLabel1", "ListN3", "ppDBN1"
    QString text;
    QPointF topLeft;         // mm
    QString family;
    int pointSize = 10;
    int32_t color = 0;       // platform colour value
    double centredWidth = 0; // > 0: the text is centred across this width from topLeft
};

struct ReportBar {
    QString name;
    QRectF rect;             // mm
    int32_t color = 0;
};

struct ReportPicture {
    QString name;
    QRectF rect;             // mm
    QImage image;            // null: an empty frame
};

struct ReportPage {
    std::vector<ReportText> texts;
    std::vector<ReportBar> bars;
    std::vector<ReportPicture> pictures;

    const ReportText *text(const QString &name) const;
    const ReportPicture *picture(const QString &name) const;
};

// Text height in mm of one line of the font size: 4.826 mm for 12 pt, as the designs size it.
double lineHeight(int pointSize);

// The widths in mm texts take in one family and point size, as the page draws them.
class TextWidths {
public:
    TextWidths(const QString &family, int pointSize);
    ~TextWidths();
    double of(const QString &text) const;

private:
    struct Metrics;
    std::unique_ptr<Metrics> metrics_;
    double scale_;
};

// A picture "sized by its picture": its pixels at its own resolution (96 dpi when it names none).
QSizeF pictureSize(const QImage &image);

// Draws the page with dotsPerMm device pixels to the millimetre, the paper's corner at (0, 0).
void paintReportPage(QPainter &painter, const ReportPage &page, double dotsPerMm);

} // namespace folivo
