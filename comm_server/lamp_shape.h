// The round lamps of the link and instrument panels.
#pragma once

#include <QColor>
#include <QWidget>

namespace merlo {

class LampShape : public QWidget {
    Q_OBJECT
public:
    static QColor grey() { return QColor(128, 128, 128); }
    static QColor green() { return QColor(0, 255, 0); }

    explicit LampShape(QWidget *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);
    // Every reply flips the lamp's colour value bit by bit, so a busy link blinks.
    void invertColor();

signals:
    void rightClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor color_ = grey();
};

} // namespace merlo
