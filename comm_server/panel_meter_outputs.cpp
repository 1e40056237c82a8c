#include "comm_server/panel_meter_outputs.h"

#include "comm_server/aux_panel.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/lamp_shape.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/broadcaster.h"

#include <QLabel>

#include <algorithm>

namespace merlo {

void PanelMeterOutputs::log(const QString &line)
{
    log_.addLine(line);
}

void PanelMeterOutputs::setLamp(int aux, LampColour colour)
{
    panel_.lamp(aux)->setColor(colour == LampColour::Green ? LampShape::green() : LampShape::grey());
}

void PanelMeterOutputs::invertLamp(int aux)
{
    panel_.lamp(aux)->invertColor();
}

void PanelMeterOutputs::showStep(int aux, const QString &text)
{
    panel_.step(aux)->setText(text);
}

void PanelMeterOutputs::broadcastWords(int count, int address)
{
    // The count travels in one byte of the broadcast.
    broadcaster_.Single_W_Register(kMeterArea + 256 * std::clamp(count, 0, kMaxBroadcastCount), address);
}

} // namespace merlo
