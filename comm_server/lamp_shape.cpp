/*
 * Draws a small round lamp in its current colour, repaints it on each colour change and reports
 * right clicks by signal.
 */
#include "comm_server/lamp_shape.h"

#include <QMouseEvent>
#include <QPainter>

namespace merlo {

LampShape::LampShape(QWidget *parent) : QWidget(parent)
{
    setFixedSize(14, 14);
}

void LampShape::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void LampShape::invertColor()
{
    // Inverting twice restores the colour: green 00FF00 becomes FF00FF and then green again. The
    // mask drops the inverted alpha bits.
    setColor(QColor::fromRgb(~color_.rgb() & 0xFFFFFF));
}

void LampShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color_);
    painter.setPen(Qt::black);
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

void LampShape::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightClicked();
    QWidget::mousePressEvent(event);
}

} // namespace merlo
