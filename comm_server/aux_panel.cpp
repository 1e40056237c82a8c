/*
 * Builds one group box per AUX port, each with a lamp, a step label and two combo boxes, and
 * carries port settings between the combo boxes and AuxPorts. The panel keeps no other copy of the
 * settings: showPorts selects them and ports reads them back. A changed selection emits edited,
 * except while showPorts fills the boxes.
 */
#include "comm_server/aux_panel.h"

#include "comm_server/lamp_shape.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace merlo {

AuxPanel::AuxPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RzSizePanel2"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    const AuxPorts defaults;
    for (int n = 0; n < kAuxPortCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const QString prefix = QStringLiteral("A%1").arg(n + 1);
        auto *box = new QGroupBox(QStringLiteral("AUX%1").arg(n + 1), this);
        box->setObjectName(QStringLiteral("AUX%1").arg(n + 1));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(2, 2, 2, 2);
        lamps_[i] = new LampShape(box);
        lamps_[i]->setObjectName(prefix + QStringLiteral("_State"));
        // n is captured by value, since the loop variable is gone by the time of a click.
        connect(lamps_[i], &LampShape::rightClicked, this, [this, n] { emit lampRightClicked(n); });
        steps_[i] = new QLabel(QStringLiteral("0"), box);
        steps_[i]->setObjectName(prefix + QStringLiteral("Re_State"));
        com_[i] = new QComboBox(box);
        com_[i]->setObjectName(prefix + QStringLiteral("_COM"));
        for (int c = 1; c <= kAuxComItems; ++c)
            com_[i]->addItem(QStringLiteral("COM%1").arg(c));
        // Selected before edited is connected below, so the defaults announce no edit.
        com_[i]->setCurrentIndex(defaults.com[i]);
        baud_[i] = new QComboBox(box);
        baud_[i]->setObjectName(prefix + QStringLiteral("_Baud"));
        // The setting is the position in this list (3 is 9600), so reordering the rates would
        // change what existing settings select.
        baud_[i]->addItems({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
        baud_[i]->setCurrentIndex(defaults.baud[i]);
        connect(com_[i], &QComboBox::currentIndexChanged, this, &AuxPanel::edited);
        connect(baud_[i], &QComboBox::currentIndexChanged, this, &AuxPanel::edited);
        row->addWidget(lamps_[i]);
        row->addWidget(steps_[i]);
        row->addWidget(com_[i], 1);
        row->addWidget(baud_[i], 1);
        // Two boxes to a row: n = 3 (AUX4) lands in row 1, column 1.
        grid->addWidget(box, n / 2, n % 2);
    }
}

void AuxPanel::showPorts(const AuxPorts &ports)
{
    for (std::size_t i = 0; i < kAuxPortCount; ++i) {
        // Without the blockers, loading settings would emit edited as an operator's change does.
        const QSignalBlocker comBlock(com_[i]);
        const QSignalBlocker baudBlock(baud_[i]);
        com_[i]->setCurrentIndex(ports.com[i]);
        baud_[i]->setCurrentIndex(ports.baud[i]);
    }
}

AuxPorts AuxPanel::ports() const
{
    AuxPorts ports;
    for (std::size_t i = 0; i < kAuxPortCount; ++i) {
        // An index counted from 0 (COM1 is 0), or -1 when nothing is selected.
        ports.com[i] = com_[i]->currentIndex();
        ports.baud[i] = baud_[i]->currentIndex();
    }
    return ports;
}

} // namespace merlo
