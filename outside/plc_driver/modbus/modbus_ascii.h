// Modbus ASCII framing, which libmodbus does not speak: ':' , the station, the PDU and the LRC as
// upper-case hex pairs, then CR LF. Also the PDUs of the function codes the PLC links use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace outside::modbus {

// Function codes the links send.
inline constexpr uint8_t kReadCoils = 1;
inline constexpr uint8_t kReadDiscreteInputs = 2;
inline constexpr uint8_t kReadHoldingRegisters = 3;
inline constexpr uint8_t kReadInputRegisters = 4;
inline constexpr uint8_t kWriteSingleCoil = 5;
inline constexpr uint8_t kWriteMultipleRegisters = 16;

// A PDU is at most 253 bytes; with station and LRC an ASCII frame carries 255 bytes as 510 hex
// characters between ':' and CR LF.
inline constexpr std::size_t kMaxPdu = 253;
inline constexpr std::size_t kMaxAsciiFrame = 1 + 2 * (kMaxPdu + 2) + 2;

struct Frame {
    uint8_t station = 0;
    std::vector<uint8_t> pdu;   // function code first
};

// The two's complement of the byte sum, over the station and the PDU.
uint8_t lrc(uint8_t station, std::span<const uint8_t> pdu);

std::string asciiFrame(uint8_t station, std::span<const uint8_t> pdu);

// Fed with whatever bytes arrived; anything before a ':' is line noise and skipped. A frame that
// is too long, holds a character that is not hex, has an odd number of digits or a wrong LRC is
// dropped with its error, and the parser waits for the next ':'.
class AsciiParser {
public:
    struct Result {
        std::optional<Frame> frame;
        std::optional<std::string> error;
    };

    // Consumes bytes up to the end of the first complete frame (or error); `used` says how many.
    Result feed(std::span<const uint8_t> bytes, std::size_t &used);
    void reset();

private:
    Result finish();

    bool inFrame_ = false;
    bool sawCr_ = false;
    std::string hex_;
};

// Request PDUs.
std::vector<uint8_t> readRequest(uint8_t function, uint16_t address, uint16_t count);
std::vector<uint8_t> writeRegistersRequest(uint16_t address, std::span<const uint16_t> values);
std::vector<uint8_t> writeCoilRequest(uint16_t address, bool on);

// Reply PDUs checked against the request: the function or its exception, the byte count and
// the length. An exception reply gives its code in the error text.
std::expected<std::vector<uint16_t>, std::string> parseRegistersReply(std::span<const uint8_t> pdu, uint8_t function,
                                                                      int count);
std::expected<std::vector<uint8_t>, std::string> parseBitsReply(std::span<const uint8_t> pdu, uint8_t function,
                                                                int count);
std::expected<void, std::string> parseWriteReply(std::span<const uint8_t> pdu, uint8_t function, uint16_t address);

} // namespace outside::modbus
