/*
 * Decides whether a reply belongs to a request, wraps PDUs in RTU and TCP frames and takes them
 * out again. The two take functions work on a buffer that the caller fills as bytes arrive: they
 * cut a whole frame off its front or report that none is there yet, so they can be called again
 * after each arrival. replyFits then compares bare PDUs, with the station or unit already
 * stripped, and so works alike for either framing. Nothing is kept between calls but what stays in
 * the caller's buffer.
 */
#include "outside/plc_driver/modbus/modbus_replies.h"

#include <algorithm>
#include <variant>

namespace outside::modbus {

namespace {

constexpr uint8_t kExceptionBit = 0x80;

uint16_t u16At(std::span<const uint8_t> bytes, std::size_t at)
{
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The data bytes a read of count registers or bits brings.
std::optional<std::size_t> readBytes(uint8_t function, uint16_t count)
{
    switch (function) {
    case kReadHoldingRegisters:
    case kReadInputRegisters: return std::size_t(count) * 2;
    case kReadCoils:
    // Bits are packed eight to a byte, rounded up: 10 coils take (10 + 7) / 8 = 2 bytes.
    case kReadDiscreteInputs: return (std::size_t(count) + 7) / 8;
    default: return std::nullopt;
    }
}

// The whole length of an RTU frame that starts at bytes, once enough of it is there to say.
enum class Length { Unknown, NeedMore };
// The lengths are those of replies: a read request has no byte count in its third byte and would
// be measured wrongly here.
std::variant<std::size_t, Length> rtuLength(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 2)
        return Length::NeedMore;
    const uint8_t function = bytes[1];
    // Station, function, exception code and two CRC bytes.
    if (function & kExceptionBit)
        return std::size_t(5);
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        if (bytes.size() < 3)
            return Length::NeedMore;
        // The byte count covers the data alone; station, function, the count itself and the CRC
        // add five. Two registers give 5 + 4 = 9.
        return std::size_t(5) + bytes[2];
    case kWriteSingleCoil:
    case 6:
    case 15:
    case kWriteMultipleRegisters: return std::size_t(8);
    default: return Length::Unknown;
    }
}

} // namespace

ReplyFit replyFits(std::span<const uint8_t> request, std::span<const uint8_t> reply)
{
    if (request.empty() || reply.empty())
        return ReplyFit::Foreign;
    const uint8_t function = request[0];
    if (reply[0] == (function | kExceptionBit))
        return reply.size() == 2 ? ReplyFit::Exception : ReplyFit::Foreign;
    if (reply[0] != function || request.size() < 5)
        return ReplyFit::Foreign;
    // The count stands at request[3] and request[4]. Three registers call for 6 data bytes, so the
    // reply must be 8 long: function, byte count 6 and the data.
    if (const auto bytes = readBytes(function, u16At(request, 3))) {
        const bool fits = reply.size() == 2 + *bytes && reply[1] == *bytes;
        return fits ? ReplyFit::Answer : ReplyFit::Foreign;
    }
    if (function == kWriteSingleCoil || function == kWriteMultipleRegisters) {
        // Address and value, or address and count: the first four bytes after the function.
        const bool echoes = reply.size() == 5 && std::equal(reply.begin() + 1, reply.end(), request.begin() + 1);
        return echoes ? ReplyFit::Answer : ReplyFit::Foreign;
    }
    return ReplyFit::Foreign;
}

uint16_t rtuCrc(std::span<const uint8_t> bytes)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> rtuFrame(uint8_t station, std::span<const uint8_t> pdu)
{
    std::vector<uint8_t> frame{station};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = rtuCrc(frame);
    // For the request 01 03 00 00 00 0A the CRC is 0xCDC5, which goes out as C5 CD.
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

std::optional<Frame> takeRtuFrame(std::vector<uint8_t> &buffer)
{
    // A frame may begin at any byte: a noise byte that looks like the head of a long frame must
    // not hide the whole frame right behind it.
    for (std::size_t start = 0; start + 4 <= buffer.size(); ++start) {
        const std::span<const uint8_t> rest(buffer.data() + start, buffer.size() - start);
        const auto length = rtuLength(rest);
        const auto *whole = std::get_if<std::size_t>(&length);
        // An incomplete frame is passed over but not erased, so it is tried again when more bytes
        // have come.
        if (!whole || *whole > rest.size())
            continue;
        const uint16_t crc = static_cast<uint16_t>(rest[*whole - 2] | (rest[*whole - 1] << 8));
        if (rtuCrc(rest.first(*whole - 2)) != crc)
            continue;
        // rest is a view into the buffer, so the frame is copied out before the erase below moves
        // the bytes.
        Frame frame{rest[0], std::vector<uint8_t>(rest.begin() + 1, rest.begin() + static_cast<std::ptrdiff_t>(*whole) - 2)};
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start + *whole));
        return frame;
    }
    if (buffer.size() > kMaxRtuBuffer)
        buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(kMaxRtuFrame));
    return std::nullopt;
}

std::vector<uint8_t> tcpFrame(uint16_t transaction, uint8_t unit, std::span<const uint8_t> pdu)
{
    const auto length = static_cast<uint16_t>(pdu.size() + 1);
    std::vector<uint8_t> frame{static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction & 0xFF), 0, 0,
                               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

TcpTake takeTcpFrame(std::vector<uint8_t> &buffer, TcpFrame &out)
{
    constexpr std::size_t kHeader = 7;
    if (buffer.size() < kHeader)
        return TcpTake::NeedMore;
    const std::span<const uint8_t> bytes(buffer);
    const uint16_t length = u16At(bytes, 4);
    // Checked before waiting for the rest, so that a false length is not waited for. The shortest
    // valid length is 2, the unit and a function code. The buffer is left as it is.
    if (u16At(bytes, 2) != 0 || length < 2 || length > kMaxPdu + 1)
        return TcpTake::Broken;
    // The length field does not count the six bytes before the unit: a write reply's PDU of 5
    // bytes gives length 6 and a whole of 12.
    const std::size_t whole = kHeader - 1 + length;
    if (buffer.size() < whole)
        return TcpTake::NeedMore;
    out.transaction = u16At(bytes, 0);
    out.frame = Frame{bytes[6], std::vector<uint8_t>(bytes.begin() + kHeader, bytes.begin() + static_cast<std::ptrdiff_t>(whole))};
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(whole));
    return TcpTake::Frame;
}

} // namespace outside::modbus
