/*
 * Gives each instrument port its own paced lamp and step label, so that one busy instrument does
 * not hold off the display of another, while log lines and broadcasts go to one shared pane and
 * broadcaster.
 */
#include "comm_server/panel_meter_outputs.h"

#include "comm_server/aux_panel.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/lamp_shape.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/broadcaster.h"

#include <algorithm>

namespace merlo {

PanelMeterOutputs::PanelMeterOutputs(AuxPanel &panel, LogPane &log, Broadcaster &broadcaster)
    : log_(log), broadcaster_(broadcaster)
{
    for (int aux = 0; aux < kAuxPortCount; ++aux)
        shown_[static_cast<std::size_t>(aux)] = std::make_unique<PacedLamp>(*panel.lamp(aux), *panel.step(aux));
}

PanelMeterOutputs::~PanelMeterOutputs() = default;

void PanelMeterOutputs::log(const QString &line)
{
    log_.addLine(line);
}

void PanelMeterOutputs::setLamp(int aux, LampColour colour)
{
    // at() throws for an index past the ports; a negative aux turns into a huge index and throws
    // too.
    shown_.at(static_cast<std::size_t>(aux))->setColor(colour == LampColour::Green ? LampShape::green() : LampShape::grey());
}

void PanelMeterOutputs::invertLamp(int aux)
{
    shown_.at(static_cast<std::size_t>(aux))->invert();
}

void PanelMeterOutputs::showStep(int aux, const QString &text)
{
    shown_.at(static_cast<std::size_t>(aux))->showText(text);
}

// The area is fixed, and the count sits above it in steps of 256: 10 words add 2560.
void PanelMeterOutputs::broadcastWords(int count, int address)
{
    // The count travels in one byte of the broadcast.
    broadcaster_.Single_W_Register(kMeterArea + 256 * std::clamp(count, 0, kMaxBroadcastCount), address);
}

} // namespace merlo
