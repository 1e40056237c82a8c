// One PLC link's panel on the "Link Configure" page: the controls the header fills and the
// pollers read, the link lamp and the poll position.
#pragma once

#include "comm_server/server_core/server_header.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QSpinBox;

namespace merlo {

class LampShape;

class LinkPanel : public QGroupBox {
    Q_OBJECT
public:
    // link 1 or 2; its controls are named L1_... or L2_...
    LinkPanel(int link, QWidget *parent = nullptr);

    void showControls(const LinkControls &controls);
    LinkControls controls() const;
    LampShape *lamp() const { return state_; }
    QLabel *pollPosition() const { return reState_; }

signals:
    // The operator changed a control.
    void edited();

private:
    QComboBox *addList(const char *name, const QString &label, const QStringList &items, int defaultIndex);
    QSpinBox *addSpin(const char *name, const QString &label, int maximum, int defaultValue);

    int link_;
    QComboBox *protocol_ = nullptr;
    QComboBox *com_ = nullptr;
    QSpinBox *id_ = nullptr;
    QComboBox *baud_ = nullptr;
    QComboBox *parity_ = nullptr;
    QComboBox *data_ = nullptr;
    QComboBox *stop_ = nullptr;
    QSpinBox *fixedAddress_ = nullptr;
    QSpinBox *fixedLength_ = nullptr;
    LampShape *state_ = nullptr;
    QLabel *reState_ = nullptr;
};

} // namespace merlo
