// TTntImage: the element image, a control that shows a bitmap of the element's size; the
// renderers draw into the bitmap with the canvas settings it keeps.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace orvex {

class TTntImage : public QWidget {
    Q_OBJECT
public:
    explicit TTntImage(QWidget *parent);

    // The bitmap; a renderer draws into it and then calls update().
    QImage &Picture() { return picture_; }
    const QImage &Picture() const { return picture_; }
    // A new blank bitmap of that size (white, as a fresh bitmap is).
    void SetPictureSize(QSize size);

    // The canvas: its font, font colour, brush and pen, as the creation step set them.
    QFont CanvasFont;
    QColor FontColor = Qt::black;
    QColor BrushColor = Qt::white;
    QColor PenColor = Qt::black;
    // Kinds that show their value or range as a hint say so at creation.
    bool ShowHint = false;
    void SetHint(const QString &hint);

    // Pixels of the transparent colour are not shown.
    bool Transparent = false;
    QColor TransparentColor = Qt::white;

signals:
    void mouseDown(TTntImage *image, QMouseEvent *event);
    void mouseUp(TTntImage *image, QMouseEvent *event);
    void mouseMoved(TTntImage *image, QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage picture_;
};

} // namespace orvex
