// The six instrument group boxes "AUX1" .. "AUX6" of the "Assistant Fun" page.
#pragma once

#include "comm_server/server_core/server_settings.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;

namespace merlo {

class LampShape;

class AuxPanel : public QWidget {
    Q_OBJECT
public:
    explicit AuxPanel(QWidget *parent = nullptr);

    void showPorts(const AuxPorts &ports);
    AuxPorts ports() const;
    LampShape *lamp(int aux) const { return lamps_[static_cast<std::size_t>(aux)]; }
    QLabel *step(int aux) const { return steps_[static_cast<std::size_t>(aux)]; }

signals:
    void edited();
    // The operator right-clicked the lamp of AUX aux + 1.
    void lampRightClicked(int aux);

private:
    std::array<LampShape *, kAuxPortCount> lamps_{};
    std::array<QLabel *, kAuxPortCount> steps_{};
    std::array<QComboBox *, kAuxPortCount> com_{};
    std::array<QComboBox *, kAuxPortCount> baud_{};
};

} // namespace merlo
