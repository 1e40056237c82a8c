// One request and its reply on a Modbus line, whatever the framing (RTU, ASCII, TCP). Each call
// blocks for at most the reply time-out, and takes only the reply of its own request.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace outside::modbus {

// What became of a serial line's device, for the link log.
struct DeviceNews {
    bool back = false;   // false: it went away
    std::string line;    // "COM1: device went away"
};

// How a serial line's device is opened again after it went away (a USB adapter pulled and put
// back), and its name in the link log. Without open, a line that lost its device stays without.
struct SerialOpener {
    std::string name;   // "COM1"
    std::function<std::expected<int, std::string>()> open;
};

class ModbusTransport {
public:
    virtual ~ModbusTransport() = default;
    virtual void setTimeout(std::chrono::milliseconds timeout) = 0;
    // Nothing when no valid reply came in time. A write's reply is waited for as long again past
    // the time-out: a late reply that echoes it still proves it was carried out.
    virtual std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) = 0;
    virtual std::optional<std::vector<uint8_t>> readBits(int station, uint8_t function, int address, int count) = 0;
    virtual bool writeRegisters(int station, int address, std::span<const uint16_t> values) = 0;
    virtual bool writeCoil(int station, int address, bool on) = 0;
    // After a failed call: true when the device answered it with a Modbus exception (it is there
    // and refused), false when nothing usable came back.
    virtual bool lastFailureAnswered() const { return false; }
    // The exception code of that answer (6: the device is busy), 0 when there was none.
    virtual int lastException() const { return 0; }
    // After a failed call: false when its request never went out (the line has no device), so
    // that the device cannot have carried it out.
    virtual bool lastRequestSent() const { return true; }
    // What became of the line's device since the last call, oldest first.
    virtual std::vector<DeviceNews> takeDeviceNews() { return {}; }
    // Frames passed over so far because they answered no request of ours: another station's, a
    // late or repeated reply, a wrong function, a short or garbled frame.
    virtual std::size_t foreignReplies() const { return 0; }
};

// Each takes the open descriptor of a raw serial line over, and opens the line again with
// reopen, after pauses, while its device is gone.
std::unique_ptr<ModbusTransport> rtuTransport(int fd, SerialOpener reopen = {});
std::unique_ptr<ModbusTransport> asciiTransport(int fd, SerialOpener reopen = {});
// Connects at its first request and again after the server closed or the stream broke.
std::unique_ptr<ModbusTransport> tcpTransport(std::string host, int port);

} // namespace outside::modbus
