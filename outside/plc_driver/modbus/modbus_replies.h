// Which reply answers which request, and the RTU and TCP framings around a PDU: pure functions
// over bytes, so that the line a reply came from never decides whether it is taken.
#pragma once

#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace outside::modbus {

enum class ReplyFit {
    Answer,      // the function asked, with the length, byte count and echo that the request calls for
    Exception,   // the function's exception, with its code
    Foreign,     // anything else: another request's reply, a short or a garbled one
};

// A read reply carries only a byte count, so that much is checked; a write reply echoes the
// address and the count or the coil's value, and all of it must match.
ReplyFit replyFits(std::span<const uint8_t> request, std::span<const uint8_t> reply);

// CRC-16 of RTU (polynomial 0xA001, start 0xFFFF), sent low byte first.
uint16_t rtuCrc(std::span<const uint8_t> bytes);
std::vector<uint8_t> rtuFrame(uint8_t station, std::span<const uint8_t> pdu);

// Takes the first whole frame with a good CRC out of what arrived, and the bytes before it; bytes
// that may still begin a frame stay. A frame's length follows from its function code, so line
// noise is passed over byte by byte. Keeps at most kMaxRtuBuffer bytes.
inline constexpr std::size_t kMaxRtuFrame = 256;
inline constexpr std::size_t kMaxRtuBuffer = 4 * kMaxRtuFrame;
std::optional<Frame> takeRtuFrame(std::vector<uint8_t> &buffer);

// Modbus TCP: a transaction number, protocol 0, the length of unit and PDU, the unit.
struct TcpFrame {
    uint16_t transaction = 0;
    Frame frame;
};
std::vector<uint8_t> tcpFrame(uint16_t transaction, uint8_t unit, std::span<const uint8_t> pdu);
enum class TcpTake { Frame, NeedMore, Broken };
// A header that is not Modbus TCP (another protocol number, a length of no PDU) breaks the stream:
// nothing after it can be framed again.
TcpTake takeTcpFrame(std::vector<uint8_t> &buffer, TcpFrame &out);

} // namespace outside::modbus
