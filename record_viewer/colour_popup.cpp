/*
 * Lets the user choose one colour in a modal pop-up. pick puts the caller's colour in tag_ and
 * runs the form; showEvent marks the matching cell; a cell click or the custom dialog writes tag_
 * and accepts, and pick returns it. Leaving by the ESC button rejects, and pick returns nothing.
 */
#include "record_viewer/colour_popup.h"
#include "record_viewer/curve_style.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace dabrin {

const std::vector<uint32_t> &TMyColorFrm::pickerColours()
{
    static const std::vector<uint32_t> colours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        0x6C6C6C, 0xFF8000, 0x80FF00, 0x00FF80, 0x0080FF, 0x8000FF, 0xFF0080, 0xA0A0A4,
        0x400000, 0x004000, 0x000040, 0x404000, 0x400040, 0x004040, 0xFFC0C0, 0xC0FFC0,
    };
    return colours;
}

TMyColorFrm::TMyColorFrm(QWidget *parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MyColorFrm"));
    picker_ = new QWidget(this);
    picker_->setObjectName(QStringLiteral("RzColorPicker1"));
    auto *grid = new QGridLayout(picker_);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    const auto &colours = pickerColours();
    // Eight cells to a row: colour 10 goes to row 1, column 2, and the 32 colours fill four rows.
    for (size_t i = 0; i < colours.size(); ++i) {
        auto *cell = new QToolButton(picker_);
        cell->setFixedSize(16, 16);
        cell->setCheckable(true);
        cell->setProperty("colour", colours[i]);
        cell->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }"
                                           "QToolButton:checked { border: 2px solid white; }")
                                .arg(toColor(colours[i]).name()));
        // The colour is captured by value, because i is gone when the click comes.
        connect(cell, &QToolButton::clicked, this, [this, c = colours[i]] { RzColorPicker1Click(c); });
        grid->addWidget(cell, static_cast<int>(i / 8), static_cast<int>(i % 8));
    }
    auto *custom = new QToolButton(this);
    custom->setObjectName(QStringLiteral("SpeedButton1"));
    custom->setText(QStringLiteral("Custom..."));
    auto *escape = new QToolButton(this);
    escape->setObjectName(QStringLiteral("SpeedButton2"));
    escape->setText(QStringLiteral("ESC(&N)"));
    connect(custom, &QToolButton::clicked, this, &TMyColorFrm::SpeedButton1Click);
    connect(escape, &QToolButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(custom);
    buttons->addWidget(escape);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(picker_);
    layout->addLayout(buttons);
}

std::optional<uint32_t> TMyColorFrm::pick(uint32_t colour, const QPoint &at)
{
    tag_ = colour;
    move(at);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return tag_;
}

void TMyColorFrm::showEvent(QShowEvent *event)
{
    // Sets every cell anew, since clicks toggle cells independently and an earlier mark would
    // stay. A colour outside the grid leaves all unchecked.
    for (auto *cell : picker_->findChildren<QToolButton *>())
        cell->setChecked(cell->property("colour").toUInt() == tag_);
    QDialog::showEvent(event);
}

void TMyColorFrm::RzColorPicker1Click(uint32_t colour)
{
    tag_ = colour;
    accept();
}

// Cancelling the colour dialog leaves tag_ as it was; the pop-up still accepts, so pick returns
// the colour it was given.
void TMyColorFrm::SpeedButton1Click()
{
    QColorDialog dialog(toColor(tag_), this);
    // The mask drops the alpha byte: 0xFFFF8000 is kept as 0xFF8000.
    if (dialog.exec() == QDialog::Accepted)
        tag_ = dialog.selectedColor().rgb() & 0xFFFFFFu;
    accept();
}

} // namespace dabrin
