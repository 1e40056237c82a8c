// A colour field of the curve window: a button showing its colour, which it keeps as its Tag.
#pragma once

#include <QPushButton>

#include <cstdint>

namespace dabrin {

class ColourField : public QPushButton {
    Q_OBJECT
public:
    explicit ColourField(uint32_t colour, QWidget *parent = nullptr) : QPushButton(parent)
    {
        setFixedSize(40, 18);
        setColour(colour);
    }

    uint32_t colour() const { return colour_; }
    void setColour(uint32_t colour)
    {
        colour_ = colour & 0xFFFFFFu;
        setStyleSheet(QStringLiteral("QPushButton { background: #%1; border: 1px solid gray; }")
                          .arg(colour_, 6, 16, QLatin1Char('0')));
    }

private:
    uint32_t colour_ = 0;
};

} // namespace dabrin
