/*
 * Builds and takes apart Modbus ASCII messages on two levels. For framing, asciiFrame turns a
 * station and a PDU into text with its LRC, and AsciiParser gathers received characters until
 * finish decodes them and checks the same LRC. For the PDUs, the request builders lay out the
 * bytes that follow the station, and the parse functions check a reply before any value is handed
 * out. Only the parser keeps state from call to call, so one frame may arrive in several pieces.
 * Bad input comes back as an error text, not as a thrown exception.
 */
#include "outside/plc_driver/modbus/modbus_ascii.h"

namespace outside::modbus {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// A device refuses a request by answering with the function code plus this bit: a refused function
// 3 comes back as 0x83.
constexpr uint8_t kExceptionBit = 0x80;

// Accepts lower case too, although frames are sent in upper case. feed lets only characters with a
// value here into hex_, which is why finish can dereference the result without a test.
std::optional<uint8_t> nibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

void appendHex(std::string &out, uint8_t byte)
{
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// High byte first, as Modbus sends its 16-bit fields: 0x1234 becomes 0x12, 0x34.
void appendU16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// The common head of every reply: the function, or its exception with the code.
std::expected<void, std::string> replyHead(std::span<const uint8_t> pdu, uint8_t function)
{
    if (pdu.empty())
        return std::unexpected(std::string("empty reply"));
    // Tested before the plain comparison below, which would otherwise report a refusal as a reply
    // to some other function.
    if (pdu[0] == (function | kExceptionBit)) {
        if (pdu.size() < 2)
            return std::unexpected(std::string("exception reply without its code"));
        return std::unexpected("exception " + std::to_string(pdu[1]));
    }
    if (pdu[0] != function)
        return std::unexpected("reply to function " + std::to_string(pdu[0]) + ", not " + std::to_string(function));
    return {};
}

// The byte-count reply of a read: its data bytes, when the count and the length agree.
std::expected<std::span<const uint8_t>, std::string> readData(std::span<const uint8_t> pdu, uint8_t function,
                                                              std::size_t expected)
{
    if (auto head = replyHead(pdu, function); !head)
        return std::unexpected(head.error());
    // The size is tested first so that pdu[1] is read only when it exists. For ten registers
    // `expected` is 20, so the count byte has to say 20 and the PDU has to be 22 bytes long.
    if (pdu.size() < 2 || pdu[1] != expected || pdu.size() != 2 + expected)
        return std::unexpected("reply of " + std::to_string(pdu.size()) + " bytes, " + std::to_string(expected)
                               + " data bytes expected");
    // The span points into the caller's PDU and is valid only as long as that is.
    return pdu.subspan(2);
}

} // namespace

uint8_t lrc(uint8_t station, std::span<const uint8_t> pdu)
{
    unsigned sum = station;
    for (uint8_t b : pdu)
        sum += b;
    // Negating the low byte makes station, PDU and LRC add up to 0 modulo 256. Station 1 with PDU
    // 03 00 00 00 0A sums to 0x0E, so the LRC is 0xF2.
    return static_cast<uint8_t>(-static_cast<int>(sum & 0xFF));
}

std::string asciiFrame(uint8_t station, std::span<const uint8_t> pdu)
{
    std::string out(1, ':');
    out.reserve(1 + 2 * (pdu.size() + 2) + 2);
    appendHex(out, station);
    for (uint8_t b : pdu)
        appendHex(out, b);
    appendHex(out, lrc(station, pdu));
    out += "\r\n";
    return out;
}

void AsciiParser::reset()
{
    inFrame_ = false;
    sawCr_ = false;
    hex_.clear();
}

// An empty Result means that all bytes were taken and no frame is complete yet. After a frame or
// an error the bytes beyond `used` have not been looked at, so the caller has to feed them again.
AsciiParser::Result AsciiParser::feed(std::span<const uint8_t> bytes, std::size_t &used)
{
    for (used = 0; used < bytes.size();) {
        const char c = static_cast<char>(bytes[used++]);
        if (c == ':') {
            // A new start drops a frame left unfinished.
            const bool dropped = inFrame_;
            // reset clears inFrame_, so it has to run before the flag is set. When a dropped frame
            // is reported, the parser already stands inside the new one and the next call goes on
            // with its first digit.
            reset();
            inFrame_ = true;
            if (dropped)
                return Result{std::nullopt, std::string("frame cut off by a new ':'")};
            continue;
        }
        if (!inFrame_)
            continue;
        if (sawCr_) {
            if (c == '\n')
                return finish();
            reset();
            return Result{std::nullopt, std::string("CR not followed by LF")};
        }
        if (c == '\r') {
            sawCr_ = true;
            continue;
        }
        if (!nibble(c)) {
            reset();
            return Result{std::nullopt, std::string("character that is not hex")};
        }
        // Without ':' and CR LF the limit of 513 characters leaves 510 digits; the 511th drops the
        // frame. This keeps hex_ bounded on a line that never sends a CR.
        if (hex_.size() + 1 > kMaxAsciiFrame - 3) {
            reset();
            return Result{std::nullopt, std::string("frame too long")};
        }
        hex_ += c;
    }
    return {};
}

AsciiParser::Result AsciiParser::finish()
{
    // Taken out before reset clears it; whichever way the function returns, the parser is waiting
    // for the next ':'.
    const std::string hex = std::move(hex_);
    reset();
    if (hex.size() % 2 != 0)
        return Result{std::nullopt, std::string("odd number of hex digits")};
    // Station, function and LRC at least.
    if (hex.size() < 6)
        return Result{std::nullopt, std::string("frame too short")};
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>((*nibble(hex[i]) << 4) | *nibble(hex[i + 1])));
    // The last byte is the LRC itself. It is removed so that the sum runs over station and PDU
    // only, as it did in asciiFrame.
    const uint8_t check = bytes.back();
    bytes.pop_back();
    Frame frame{bytes[0], std::vector<uint8_t>(bytes.begin() + 1, bytes.end())};
    if (lrc(frame.station, frame.pdu) != check)
        return Result{std::nullopt, std::string("wrong LRC")};
    return Result{std::move(frame), std::nullopt};
}

std::vector<uint8_t> readRequest(uint8_t function, uint16_t address, uint16_t count)
{
    std::vector<uint8_t> pdu{function};
    appendU16(pdu, address);
    appendU16(pdu, count);
    return pdu;
}

std::vector<uint8_t> writeRegistersRequest(uint16_t address, std::span<const uint16_t> values)
{
    std::vector<uint8_t> pdu{kWriteMultipleRegisters};
    appendU16(pdu, address);
    appendU16(pdu, static_cast<uint16_t>(values.size()));
    // The byte count has one byte, so the caller must pass no more than 127 values; writeWords in
    // the master stops at 123.
    pdu.push_back(static_cast<uint8_t>(values.size() * 2));
    for (uint16_t v : values)
        appendU16(pdu, v);
    return pdu;
}

std::vector<uint8_t> writeCoilRequest(uint16_t address, bool on)
{
    std::vector<uint8_t> pdu{kWriteSingleCoil};
    appendU16(pdu, address);
    appendU16(pdu, on ? 0xFF00 : 0x0000);
    return pdu;
}

std::expected<std::vector<uint16_t>, std::string> parseRegistersReply(std::span<const uint8_t> pdu, uint8_t function,
                                                                      int count)
{
    // 125 registers are 250 data bytes, which fit a PDU with the function and the count byte.
    // Testing before the cast keeps a negative count from turning into a huge size.
    if (count <= 0 || count > 125)
        return std::unexpected(std::string("register count out of range"));
    const auto data = readData(pdu, function, static_cast<std::size_t>(count) * 2);
    if (!data)
        return std::unexpected(data.error());
    std::vector<uint16_t> values(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint16_t>(((*data)[2 * i] << 8) | (*data)[2 * i + 1]);
    return values;
}

std::expected<std::vector<uint8_t>, std::string> parseBitsReply(std::span<const uint8_t> pdu, uint8_t function,
                                                                int count)
{
    if (count <= 0 || count > 2000)
        return std::unexpected(std::string("bit count out of range"));
    // Rounded up to whole bytes: 10 bits need (10 + 7) / 8 = 2.
    const auto data = readData(pdu, function, (static_cast<std::size_t>(count) + 7) / 8);
    if (!data)
        return std::unexpected(data.error());
    std::vector<uint8_t> bits(static_cast<std::size_t>(count));
    // Bits are packed lowest first: bit 9 is bit 1 of data byte 1. Padding after the last bit
    // asked for is not looked at.
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = ((*data)[i / 8] >> (i % 8)) & 1;
    return bits;
}

std::expected<void, std::string> parseWriteReply(std::span<const uint8_t> pdu, uint8_t function, uint16_t address)
{
    if (auto head = replyHead(pdu, function); !head)
        return head;
    // Single coil and multiple register writes share this reply form: the function, two bytes of
    // address, and two bytes of value or count.
    if (pdu.size() != 5)
        return std::unexpected("write reply of " + std::to_string(pdu.size()) + " bytes");
    const auto echoed = static_cast<uint16_t>((pdu[1] << 8) | pdu[2]);
    if (echoed != address)
        return std::unexpected("write reply for address " + std::to_string(echoed));
    return {};
}

} // namespace outside::modbus
