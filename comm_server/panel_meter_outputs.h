// What the instrument pollers show on the "Assistant Fun" page and the instrument log, and send
// to the clients.
#pragma once

#include "comm_server/aux_panel.h"
#include "comm_server/instruments/meter_outputs.h"
#include "comm_server/paced_lamp.h"

#include <array>
#include <memory>

namespace merlo {

class Broadcaster;
class LogPane;

class PanelMeterOutputs : public MeterOutputs {
public:
    PanelMeterOutputs(AuxPanel &panel, LogPane &log, Broadcaster &broadcaster);
    ~PanelMeterOutputs() override;

    void log(const QString &line) override;
    void setLamp(int aux, LampColour colour) override;
    void invertLamp(int aux) override;
    void showStep(int aux, const QString &text) override;
    void broadcastWords(int count, int address) override;

private:
    LogPane &log_;
    Broadcaster &broadcaster_;
    // Each instrument's lamp and step at the link panel's pace: a fast instrument changes them
    // with every request.
    std::array<std::unique_ptr<PacedLamp>, kAuxPortCount> shown_;
};

} // namespace merlo
