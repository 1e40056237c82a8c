// Where the QR code control draws: a bitmap, or the vector picture that stands in for a metafile.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

namespace orvex {

class SymbolCanvas {
public:
    virtual ~SymbolCanvas() = default;
    virtual void fillRect(const QRect &rect, const QColor &colour) = 0;
    // The text on an opaque box of the back colour, box.topLeft() its top-left corner.
    virtual void drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back) = 0;
};

// The colour of comment text: the comment font's own colour on the original platform, black.
inline const QColor kCommentColour = Qt::black;

class BitmapCanvas final : public SymbolCanvas {
public:
    explicit BitmapCanvas(QImage &image);
    void fillRect(const QRect &rect, const QColor &colour) override;
    void drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back) override;

private:
    QPainter painter_;
};

// Records the drawing as an SVG document: rectangles and text, sized in pixels.
class VectorCanvas final : public SymbolCanvas {
public:
    void fillRect(const QRect &rect, const QColor &colour) override;
    void drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back) override;

    // The picture of the given size; physicalDpi > 0 states its size in millimetres at that
    // resolution, as an old-style metafile picture on the clipboard carries it.
    QByteArray document(QSize size, double physicalDpi = 0) const;

private:
    QByteArray body_;
};

// Draws on two canvases at once: the metafile stand-in and the bitmap that the control shows.
class CanvasPair final : public SymbolCanvas {
public:
    CanvasPair(SymbolCanvas &first, SymbolCanvas &second) : first_(first), second_(second) {}
    void fillRect(const QRect &rect, const QColor &colour) override;
    void drawText(const QRect &box, const QString &text, const QFont &font, const QColor &back) override;

private:
    SymbolCanvas &first_;
    SymbolCanvas &second_;
};

} // namespace orvex
