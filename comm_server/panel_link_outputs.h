// What a link poller shows on its link panel and the link log, and sends to the clients.
#pragma once

#include "comm_server/link_pollers/link_outputs.h"

#include "comm_server/paced_lamp.h"

#include <chrono>

namespace merlo {

class Broadcaster;
class LinkPanel;
class LogPane;

class PanelLinkOutputs : public LinkOutputs {
public:
    static constexpr std::chrono::milliseconds kShowEvery = PacedLamp::kShowEvery;

    PanelLinkOutputs(LinkPanel &panel, LogPane &log, Broadcaster &broadcaster);

    void log(const QString &line) override;
    void setStateLamp(LampColour colour) override;
    void invertStateLamp() override;
    void showReadState(const QString &text) override;
    void broadcastWords(int area, int count, int address) override;
    void broadcastBits(int area, int count, int address) override;
    void portOpenFailed(int port) override;
    void writeGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown) override;

private:
    LogPane &log_;
    Broadcaster &broadcaster_;
    PacedLamp shown_;
};

} // namespace merlo
