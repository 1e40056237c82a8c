// What a link poller shows and sends besides its driver calls: the link log, the lamps, the
// broadcasts to the clients and the port-failed frame.
#pragma once

#include <QString>

namespace merlo {

enum class LampColour { Green, Grey };

class LinkOutputs {
public:
    virtual ~LinkOutputs() = default;
    virtual void log(const QString &line) = 0;
    // L1_State / L2_State.
    virtual void setStateLamp(LampColour colour) = 0;
    virtual void invertStateLamp() = 0;
    // L1Re_State / L2Re_State: which read went out last; empty clears it.
    virtual void showReadState(const QString &text) = 0;
    // Image areas 0..15; the values are in the server's image.
    virtual void broadcastWords(int area, int count, int address) = 0;
    virtual void broadcastBits(int area, int count, int address) = 0;
    // The serial port, 1-based.
    virtual void portOpenFailed(int port) = 0;
    // A write to image area 0..15 that the driver gave up, so that each client can say which of
    // its entries did not reach the PLC, or may not have; its block is read back.
    virtual void writeGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown) = 0;
};

} // namespace merlo
