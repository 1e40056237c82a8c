// One request and its reply on a Modbus line, whatever the framing: libmodbus for RTU and TCP,
// our own ASCII framing. Each call blocks for at most the reply time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct _modbus modbus_t;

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
};

enum class LibmodbusLine { Rtu, Tcp };

// Takes the context over. An RTU context is connected already; a TCP one connects at its first
// request and again after every failure, so that a server that comes back is reached again.
std::unique_ptr<ModbusTransport> libmodbusTransport(modbus_t *context, LibmodbusLine line);

// Takes the open descriptor of a raw serial line over.
std::unique_ptr<ModbusTransport> asciiTransport(int fd);

} // namespace outside::modbus
