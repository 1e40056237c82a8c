// What an instrument poller asks of its serial port; TZemCommDriver is the real one, the tests
// put a scripted instrument behind it.
#pragma once

#include "comm_server/serial_port/baud_codes.h"

#include <string>
#include <string_view>

namespace merlo {

class CommPort {
public:
    virtual ~CommPort() = default;

    // Port index 0 for COM1; refused (false) while the port is open.
    virtual bool setComPort(int index) = 0;
    virtual void setComPortSpeed(TComPortBaudRate speed) = 0;
    // No parity, 8 data bits, 1 stop bit: what every instrument of the server talks.
    virtual void setPlainFraming() = 0;

    virtual bool OpenPort() = 0;
    virtual void ClosePort() = 0;
    virtual bool IsOpen() const = 0;
    virtual int64_t WriteText(std::string_view text) = 0;
    // One read of what has arrived, into the received text.
    virtual void PollInput() = 0;
    virtual std::string TakeReceivedText() const = 0;
    virtual void clearReceivedText() = 0;
};

} // namespace merlo
