/*
 * Passes on what a link poller reports: lines to the log pane, lamp and read state to the paced
 * lamp, block changes and failures to the broadcaster. It holds references only, so the panel's
 * widgets, the log and the broadcaster must outlive it.
 */
#include "comm_server/panel_link_outputs.h"

#include "comm_server/lamp_shape.h"
#include "comm_server/link_panel.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/broadcaster.h"

#include <algorithm>

namespace merlo {

namespace {

// A broadcast names its count in one byte; a longer block would spill into the area byte.
int areaAndCount(int area, int count)
{
    // Area 3 with 16 words gives 3 + 256 * 16 = 4099; a negative count goes out as 0.
    return area + 256 * std::clamp(count, 0, kMaxBroadcastCount);
}

} // namespace

// The lamp and the label are dereferenced here, so the panel must already have both.
PanelLinkOutputs::PanelLinkOutputs(LinkPanel &panel, LogPane &log, Broadcaster &broadcaster)
    : log_(log), broadcaster_(broadcaster), shown_(*panel.lamp(), *panel.pollPosition())
{
}

void PanelLinkOutputs::log(const QString &line)
{
    log_.addLine(line);
}

void PanelLinkOutputs::setStateLamp(LampColour colour)
{
    shown_.setColor(colour == LampColour::Green ? LampShape::green() : LampShape::grey());
}

void PanelLinkOutputs::invertStateLamp()
{
    shown_.invert();
}

void PanelLinkOutputs::showReadState(const QString &text)
{
    shown_.showText(text);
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
