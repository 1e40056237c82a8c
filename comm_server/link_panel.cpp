/*
 * Builds the form for one link's settings and converts between its widgets and a LinkControls. The
 * constructor creates the rows through two helpers, which name each widget and connect its changes
 * to edited(). showControls() fills the widgets without raising that signal, and controls() reads
 * them back. Lists are exchanged as indices, not texts, so the order of their items is part of the
 * stored settings.
 */
#include "comm_server/link_panel.h"

#include "comm_server/lamp_shape.h"
#include "comm_server/server_core/protocol_list.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace merlo {

namespace {

QStringList comNames()
{
    QStringList names;
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
}

} // namespace

LinkPanel::LinkPanel(int link, QWidget *parent) : QGroupBox(parent), link_(link)
{
    setObjectName(QStringLiteral("Link%1Panel").arg(link));
    // The layout must be installed on the panel before the first addList() or addSpin(), as both
    // fetch it through layout() and cast it to QFormLayout.
    auto *form = new QFormLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(1);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto *head = new QHBoxLayout;
    state_ = new LampShape(this);
    state_->setObjectName(QStringLiteral("L%1_State").arg(link));
    reState_ = new QLabel(this);
    reState_->setObjectName(QStringLiteral("L%1Re_State").arg(link));
    // It shows every request that goes out, many times a second: at a fixed size its new text
    // repaints the label alone, where a label free to grow had the whole window laid out and
    // painted again for each, a fifth of a processor with the demo polling.
    reState_->setFixedSize(reState_->fontMetrics().horizontalAdvance(QStringLiteral("F00000")), state_->height());
    head->addWidget(state_);
    head->addWidget(reState_);
    head->addStretch(1);
    form->addRow(head);

    protocol_ = addList("Protocol", QString(), plcProtocolNames(), 0);
    // Link 1 starts on COM1 and link 2 on COM2. The value is the zero-based index, and ComLink
    // adds 1 to it for the port number it logs.
    com_ = addList("COM", QStringLiteral("Link%1 Port:").arg(link), comNames(), link - 1);
    id_ = addSpin("ID", QStringLiteral("Control ID:"), 255, 100);
    // Index 3 preselects 9600. ComLink passes the index to baudCode(), so inserting or reordering
    // rates here would change what a saved index selects.
    baud_ = addList("Baud", link == 1 ? QStringLiteral("Baud rate:") : QStringLiteral("Baud Rate:"),
                    {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "187500", "230400", "460800",
                     "921600"},
                    3);
    parity_ = addList("Odd_Even", QStringLiteral("Parity:"), {"NONE", "ODD", "EVEN"}, 0);
    data_ = addList("Data", QStringLiteral("Data bits:"), {"6 b", "7 b", "8 b"}, 0);
    // ComLink uses this index to pick from its two stop codes and refuses to open the port for any
    // other value, so a third item would need a third code there.
    stop_ = addList("Stop", QStringLiteral("Stop bits:"), {"1 b", "2 b"}, 0);
    fixedAddress_ = addSpin("F_ID", QStringLiteral("Swiftn. D:"), kFixedAddressMax, 0);
    fixedLength_ = addSpin("F_Length", QStringLiteral("Length:"), kFixedLengthMax, 0);
}

QComboBox *LinkPanel::addList(const char *name, const QString &label, const QStringList &items, int defaultIndex)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QStringLiteral("L%1_%2").arg(link_).arg(QLatin1String(name)));
    box->addItems(items);
    // The default is set before the signal is connected, so building the panel does not count as
    // an edit.
    box->setCurrentIndex(defaultIndex);
    connect(box, &QComboBox::currentIndexChanged, this, &LinkPanel::edited);
    static_cast<QFormLayout *>(layout())->addRow(label, box);
    return box;
}

QSpinBox *LinkPanel::addSpin(const char *name, const QString &label, int maximum, int defaultValue)
{
    auto *spin = new QSpinBox(this);
    spin->setObjectName(QStringLiteral("L%1_%2").arg(link_).arg(QLatin1String(name)));
    spin->setRange(0, maximum);
    spin->setValue(defaultValue);
    spin->setToolTip(QStringLiteral("0 ~ %1").arg(maximum));
    connect(spin, &QSpinBox::valueChanged, this, &LinkPanel::edited);
    static_cast<QFormLayout *>(layout())->addRow(label, spin);
    return spin;
}

void LinkPanel::showControls(const LinkControls &c)
{
    // The blockers last until the function returns. Without them each setter that changes a value
    // would emit edited(), with the panel still half filled with the old values.
    const QSignalBlocker blockers[] = {QSignalBlocker(protocol_), QSignalBlocker(com_), QSignalBlocker(id_),
                                       QSignalBlocker(baud_), QSignalBlocker(parity_), QSignalBlocker(data_),
                                       QSignalBlocker(stop_), QSignalBlocker(fixedAddress_), QSignalBlocker(fixedLength_)};
    protocol_->setCurrentIndex(c.protocol);
    com_->setCurrentIndex(c.com);
    // The spin boxes clamp to their range: an id of 300 is shown as 255, and controls() then
    // returns 255.
    id_->setValue(c.id);
    baud_->setCurrentIndex(c.baud);
    parity_->setCurrentIndex(c.parity);
    data_->setCurrentIndex(c.data);
    stop_->setCurrentIndex(c.stop);
    fixedAddress_->setValue(c.fixedAddress);
    fixedLength_->setValue(c.fixedLength);
}

LinkControls LinkPanel::controls() const
{
    // The values are matched to the members of LinkControls by position, so this order must follow
    // the order of declaration there; swapping two ints would still compile.
    return LinkControls{protocol_->currentIndex(), com_->currentIndex(), id_->value(),
                        baud_->currentIndex(),     parity_->currentIndex(), data_->currentIndex(),
                        stop_->currentIndex(),     fixedAddress_->value(),  fixedLength_->value()};
}

} // namespace merlo
