#include "comm_server/panel_link_outputs.h"

#include "comm_server/lamp_shape.h"
#include "comm_server/link_panel.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/broadcaster.h"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace merlo {

namespace {

// A broadcast names its count in one byte; a longer block would spill into the area byte.
int areaAndCount(int area, int count)
{
    return area + 256 * std::clamp(count, 0, kMaxBroadcastCount);
}

} // namespace

PanelLinkOutputs::PanelLinkOutputs(LinkPanel &panel, LogPane &log, Broadcaster &broadcaster)
    : panel_(panel), log_(log), broadcaster_(broadcaster)
{
    holdOff_.setSingleShot(true);
    holdOff_.setInterval(kShowEvery);
    QObject::connect(&holdOff_, &QTimer::timeout, &holdOff_, [this] { showPending(); });
}

void PanelLinkOutputs::showPending()
{
    if (!readState_ && !invert_)
        return;
    if (readState_)
        panel_.pollPosition()->setText(*std::exchange(readState_, std::nullopt));
    if (std::exchange(invert_, false))
        panel_.lamp()->invertColor();
    holdOff_.start();
}

void PanelLinkOutputs::log(const QString &line)
{
    log_.addLine(line);
}

void PanelLinkOutputs::setStateLamp(LampColour colour)
{
    invert_ = false;
    panel_.lamp()->setColor(colour == LampColour::Green ? LampShape::green() : LampShape::grey());
}

void PanelLinkOutputs::invertStateLamp()
{
    invert_ = true;
    if (!holdOff_.isActive())
        showPending();
}

void PanelLinkOutputs::showReadState(const QString &text)
{
    readState_ = text;
    if (!holdOff_.isActive())
        showPending();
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
