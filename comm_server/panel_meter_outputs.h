// What the instrument pollers show on the "Assistant Fun" page and the instrument log, and send
// to the clients.
#pragma once

#include "comm_server/instruments/meter_outputs.h"

namespace merlo {

class AuxPanel;
class Broadcaster;
class LogPane;

class PanelMeterOutputs : public MeterOutputs {
public:
    PanelMeterOutputs(AuxPanel &panel, LogPane &log, Broadcaster &broadcaster)
        : panel_(panel), log_(log), broadcaster_(broadcaster)
    {
    }

    void log(const QString &line) override;
    void setLamp(int aux, LampColour colour) override;
    void invertLamp(int aux) override;
    void showStep(int aux, const QString &text) override;
    void broadcastWords(int count, int address) override;

private:
    AuxPanel &panel_;
    LogPane &log_;
    Broadcaster &broadcaster_;
};

} // namespace merlo
