// What a link poller shows on its link panel and the link log, and sends to the clients.
#pragma once

#include "comm_server/link_pollers/link_outputs.h"

#include <QTimer>

#include <chrono>
#include <optional>

namespace merlo {

class Broadcaster;
class LinkPanel;
class LogPane;

class PanelLinkOutputs : public LinkOutputs {
public:
    // The lamp blinks and the read state changes with every reply and request, which a PLC that
    // answers fast brings many times a second: each is shown at once when nothing was shown for
    // this long, and otherwise the newest state at its end, so the window paints a few times a
    // second at most. Each paint costs the server more than the request it shows (at ten a
    // second, a third of its processor time with the demo polling): four a second still show
    // the link alive.
    static constexpr std::chrono::milliseconds kShowEvery{250};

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
    void showPending();

    LinkPanel &panel_;
    LogPane &log_;
    Broadcaster &broadcaster_;
    QTimer holdOff_;   // running while a change just shown holds off the next
    std::optional<QString> readState_;
    bool invert_ = false;
};

} // namespace merlo
