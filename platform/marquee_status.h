// TRzMarqueeStatus: a single-line pane that scrolls its caption by itself, a given number of
// pixels per step after a given delay, in the direction of its scroll type.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace platform {

enum class TRzScrollType { stLeftToRight, stNone, stRightToLeft };

class TRzMarqueeStatus : public QWidget {
    Q_OBJECT
public:
    explicit TRzMarqueeStatus(QWidget *parent);

    void setCaption(const QString &caption);
    QString Caption() const { return caption_; }
    void setScrollType(TRzScrollType type);
    TRzScrollType ScrollType() const { return type_; }
    void setScrollDelay(int milliseconds);
    int ScrollDelay() const { return timer_.interval(); }
    void setScrollSize(int pixels) { step_ = pixels; }
    int ScrollSize() const { return step_; }
    void setColor(const QColor &colour);
    void setFontColor(const QColor &colour);

    // Where the caption's left edge stands now, in the pane's pixels.
    int CaptionLeft() const { return x_; }
    // One scroll step, as the timer takes it.
    void Step();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int captionWidth() const;
    void restart();

    QString caption_;
    TRzScrollType type_ = TRzScrollType::stRightToLeft;
    int step_ = 1;
    int x_ = 0;
    QColor colour_ = Qt::white;
    QColor fontColour_ = Qt::black;
    QTimer timer_;
};

} // namespace platform
