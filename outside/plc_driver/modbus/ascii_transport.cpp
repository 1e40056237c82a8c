/*
 * Carries Modbus requests in ASCII framing over an open terminal descriptor. Each read or write
 * builds a request PDU, passes it to exchange, which sends the frame and waits for the station's
 * reply, and then has that reply checked by the matching parser. A failed send, a missed deadline
 * and a rejected reply all look alike to the caller: an empty result or false.
 */
#include "outside/plc_driver/modbus/modbus_ascii.h"
#include "outside/plc_driver/modbus/modbus_transport.h"

#include <array>
#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace outside::modbus {

namespace {

using Clock = std::chrono::steady_clock;

// Owns fd_ and closes it at the end. The descriptor, parser_ and timeout_ are shared by all calls
// without a lock, so only one exchange may run at a time.
class AsciiTransport : public ModbusTransport {
public:
    explicit AsciiTransport(int fd) : fd_(fd) {}
    ~AsciiTransport() override { ::close(fd_); }

    void setTimeout(std::chrono::milliseconds timeout) override { timeout_ = timeout; }

    std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) override
    {
        const auto reply = exchange(station, readRequest(function, static_cast<uint16_t>(address), static_cast<uint16_t>(count)));
        if (!reply)
            return std::nullopt;
        auto values = parseRegistersReply(*reply, function, count);
        return values ? std::optional(std::move(*values)) : std::nullopt;
    }

    std::optional<std::vector<uint8_t>> readBits(int station, uint8_t function, int address, int count) override
    {
        const auto reply = exchange(station, readRequest(function, static_cast<uint16_t>(address), static_cast<uint16_t>(count)));
        if (!reply)
            return std::nullopt;
        auto bits = parseBitsReply(*reply, function, count);
        return bits ? std::optional(std::move(*bits)) : std::nullopt;
    }

    bool writeRegisters(int station, int address, std::span<const uint16_t> values) override
    {
        const auto reply = exchange(station, writeRegistersRequest(static_cast<uint16_t>(address), values));
        return reply && parseWriteReply(*reply, kWriteMultipleRegisters, static_cast<uint16_t>(address));
    }

    bool writeCoil(int station, int address, bool on) override
    {
        const auto reply = exchange(station, writeCoilRequest(static_cast<uint16_t>(address), on));
        return reply && parseWriteReply(*reply, kWriteSingleCoil, static_cast<uint16_t>(address));
    }

private:
    // The reply PDU of the station asked, or nothing by the deadline. Frames of other stations
    // and broken frames on the line are passed over.
    std::optional<std::vector<uint8_t>> exchange(int station, const std::vector<uint8_t> &pdu)
    {
        // Must come before the request is sent: a late reply to an earlier request could otherwise
        // be taken for the answer to this one.
        tcflush(fd_, TCIFLUSH);
        // Drops a half-received frame left by an exchange that timed out.
        parser_.reset();
        if (!writeAll(asciiFrame(static_cast<uint8_t>(station), pdu)))
            return std::nullopt;
        // Counted from the end of sending, and writeAll has a deadline of its own, so with 500 ms
        // a call can take about a second.
        const auto deadline = Clock::now() + timeout_;
        std::array<uint8_t, 256> chunk{};
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Also keeps a negative value from poll, which would take it as a wait without end.
            if (left <= 0)
                return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
            if (n <= 0)
                continue;
            // A frame may arrive in several pieces; parser_ keeps what it has between the rounds.
            if (auto frame = take(std::span<const uint8_t>(chunk.data(), static_cast<std::size_t>(n)), station))
                return frame;
        }
    }

    // Feeds the bytes on until a frame of the station turns up, as one chunk can hold the end of
    // one frame and the start of another. Each feed must use at least one byte, or the loop would
    // not end. Bytes after the accepted frame are dropped.
    std::optional<std::vector<uint8_t>> take(std::span<const uint8_t> bytes, int station)
    {
        while (!bytes.empty()) {
            std::size_t used = 0;
            auto result = parser_.feed(bytes, used);
            bytes = bytes.subspan(used);
            if (result.frame && result.frame->station == station)
                return std::move(result.frame->pdu);
        }
        return std::nullopt;
    }

    // Sends the whole frame, although write may take only part: if 10 of 17 bytes go out, the next
    // round starts at byte 10. With the output full it waits in poll until there is room or
    // timeout_ has passed.
    bool writeAll(const std::string &frame)
    {
        std::size_t done = 0;
        const auto deadline = Clock::now() + timeout_;
        while (done < frame.size()) {
            const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd_, POLLOUT, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) < 0)
                return false;
        }
        return true;
    }

    int fd_;
    // Holds until setTimeout is called, and limits sending and waiting separately.
    std::chrono::milliseconds timeout_{500};
    AsciiParser parser_;
};

} // namespace

// The transport takes over fd and closes it when destroyed, so the caller must not close it too.
std::unique_ptr<ModbusTransport> asciiTransport(int fd)
{
    return std::make_unique<AsciiTransport>(fd);
}

} // namespace outside::modbus
