/*
 * Carries out Modbus requests through a libmodbus context that it owns. Each read and write passes
 * its library call to run, which connects if needed, selects the station, makes the call and sorts
 * a failure by errno. A device's exception reply is recorded and leaves the line alone, while
 * other failures flush or close it.
 */
#include "outside/plc_driver/modbus/modbus_transport.h"

#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <modbus/modbus.h>

#include <cerrno>

namespace outside::modbus {

namespace {

class LibmodbusTransport : public ModbusTransport {
public:
    // An RTU context must already be connected when handed over, as run never connects it; any
    // other line connects on its first request.
    LibmodbusTransport(modbus_t *context, LibmodbusLine line) : ctx_(context), line_(line), connected_(line == LibmodbusLine::Rtu) {}
    ~LibmodbusTransport() override
    {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }

    void setTimeout(std::chrono::milliseconds timeout) override
    {
        // libmodbus takes whole seconds and the remaining microseconds apart: 1500 ms becomes 1
        // and 500000.
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
        modbus_set_response_timeout(ctx_, static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000));
    }

    std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) override
    {
        std::vector<uint16_t> values(static_cast<std::size_t>(count));
        const bool ok = run(station, [&] {
            return function == kReadInputRegisters ? modbus_read_input_registers(ctx_, address, count, values.data())
                                                   : modbus_read_registers(ctx_, address, count, values.data());
        });
        return ok ? std::optional(std::move(values)) : std::nullopt;
    }

    std::optional<std::vector<uint8_t>> readBits(int station, uint8_t function, int address, int count) override
    {
        std::vector<uint8_t> bits(static_cast<std::size_t>(count));
        const bool ok = run(station, [&] {
            return function == kReadDiscreteInputs ? modbus_read_input_bits(ctx_, address, count, bits.data())
                                                   : modbus_read_bits(ctx_, address, count, bits.data());
        });
        return ok ? std::optional(std::move(bits)) : std::nullopt;
    }

    bool writeRegisters(int station, int address, std::span<const uint16_t> values) override
    {
        return run(station, [&] { return modbus_write_registers(ctx_, address, static_cast<int>(values.size()), values.data()); });
    }

    bool writeCoil(int station, int address, bool on) override
    {
        return run(station, [&] { return modbus_write_bit(ctx_, address, on ? 1 : 0); });
    }

    bool lastFailureAnswered() const override { return answered_; }
    int lastException() const override { return exception_; }

private:
    template <class Call>
    bool run(int station, Call call)
    {
        if (!connected_) {
            if (modbus_connect(ctx_) != 0)
                return false;
            connected_ = true;
        }
        modbus_set_slave(ctx_, station);
        // Cleared before the call, so that a time-out does not report the exception of an earlier
        // request.
        answered_ = false;
        exception_ = 0;
        if (call() >= 0)
            return true;
        // libmodbus reports exception code n as MODBUS_ENOBASE + n, so an illegal data address
        // gives 2. Its own errors, such as a bad CRC, lie above EMBXGTAR and count as unanswered.
        answered_ = errno > MODBUS_ENOBASE && errno <= EMBXGTAR;
        exception_ = answered_ ? errno - MODBUS_ENOBASE : 0;
        // Reads errno again, so nothing that may change errno can come between the failed call and
        // this.
        recover();
        return false;
    }

    // An exception reply leaves the line in step. Anything else may leave a late reply on the
    // line: RTU drops what is there, TCP starts a new connection.
    void recover()
    {
        if (errno > MODBUS_ENOBASE && errno <= EMBXGTAR)
            return;
        if (line_ == LibmodbusLine::Rtu) {
            modbus_flush(ctx_);
            return;
        }
        modbus_close(ctx_);
        // Makes the next run connect again before it sends.
        connected_ = false;
    }

    modbus_t *ctx_;
    LibmodbusLine line_;
    bool connected_;
    bool answered_ = false;
    int exception_ = 0;
};

} // namespace

// The returned transport closes and frees the context, so the caller must not free it.
std::unique_ptr<ModbusTransport> libmodbusTransport(modbus_t *context, LibmodbusLine line)
{
    return std::make_unique<LibmodbusTransport>(context, line);
}

} // namespace outside::modbus
