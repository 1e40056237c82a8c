// What the instrument pollers and statistics show and send: the instrument log, the lamps and
// step labels of AUX1 .. AUX6 (0 .. 5), and broadcasts of word area 1 to the clients.
#pragma once

#include "comm_server/link_pollers/link_outputs.h"

#include <QString>

namespace merlo {

class MeterOutputs {
public:
    virtual ~MeterOutputs() = default;
    virtual void log(const QString &line) = 0;
    // A1_State .. A6_State.
    virtual void setLamp(int aux, LampColour colour) = 0;
    virtual void invertLamp(int aux) = 0;
    // A1Re_State .. A6Re_State; empty clears it.
    virtual void showStep(int aux, const QString &text) = 0;
    // count words of word area 1 from address, as the image holds them.
    virtual void broadcastWords(int count, int address) = 0;
};

} // namespace merlo
