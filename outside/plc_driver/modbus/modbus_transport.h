// One request and its reply on a Modbus line, whatever the framing (RTU, ASCII, TCP). Each call
// blocks for at most the reply time-out, and takes only the reply of its own request.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace outside::modbus {

class ModbusTransport {
public:
    virtual ~ModbusTransport() = default;
    virtual void setTimeout(std::chrono::milliseconds timeout) = 0;
    // Nothing when no valid reply came in time.
    virtual std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) = 0;
    virtual std::optional<std::vector<uint8_t>> readBits(int station, uint8_t function, int address, int count) = 0;
    virtual bool writeRegisters(int station, int address, std::span<const uint16_t> values) = 0;
    virtual bool writeCoil(int station, int address, bool on) = 0;
    // After a failed call: true when the device answered it with a Modbus exception (it is there
    // and refused), false when nothing usable came back.
    virtual bool lastFailureAnswered() const { return false; }
    // The exception code of that answer (6: the device is busy), 0 when there was none.
    virtual int lastException() const { return 0; }
    // Frames passed over so far because they answered no request of ours: another station's, a
    // late or repeated reply, a wrong function, a short or garbled frame.
    virtual std::size_t foreignReplies() const { return 0; }
};

// Each takes the open descriptor of a raw serial line over.
std::unique_ptr<ModbusTransport> rtuTransport(int fd);
std::unique_ptr<ModbusTransport> asciiTransport(int fd);
// Connects at its first request and again after the server closed or the stream broke.
std::unique_ptr<ModbusTransport> tcpTransport(std::string host, int port);

} // namespace outside::modbus
