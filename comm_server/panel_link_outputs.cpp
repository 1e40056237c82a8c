#include "comm_server/panel_link_outputs.h"

#include "comm_server/lamp_shape.h"
#include "comm_server/link_panel.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/broadcaster.h"

#include <QLabel>

#include <algorithm>

namespace merlo {

namespace {

// A broadcast names its count in one byte; a longer block would spill into the area byte.
int areaAndCount(int area, int count)
{
    return area + 256 * std::clamp(count, 0, kMaxBroadcastCount);
}

} // namespace

void PanelLinkOutputs::log(const QString &line)
{
    log_.addLine(line);
}

void PanelLinkOutputs::setStateLamp(LampColour colour)
{
    panel_.lamp()->setColor(colour == LampColour::Green ? LampShape::green() : LampShape::grey());
}

void PanelLinkOutputs::invertStateLamp()
{
    panel_.lamp()->invertColor();
}

void PanelLinkOutputs::showReadState(const QString &text)
{
    panel_.pollPosition()->setText(text);
}

void PanelLinkOutputs::broadcastWords(int area, int count, int address)
{
    broadcaster_.Single_W_Register(areaAndCount(area, count), address);
}

void PanelLinkOutputs::broadcastBits(int area, int count, int address)
{
    broadcaster_.Single_B_Register(areaAndCount(area, count), address);
}

void PanelLinkOutputs::portOpenFailed(int port)
{
    broadcaster_.sendPortOpenFailed(port);
}

void PanelLinkOutputs::writeGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown)
{
    broadcaster_.sendWriteGivenUp(bits, area, address, count, outcomeUnknown);
}

} // namespace merlo
