// Modbus ASCII frames and the PDUs of the link's function codes.
#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace outside::modbus;

namespace {

// The span only borrows the characters, so the text behind it must outlive every use of the
// result.
std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

struct Fed {
    std::vector<Frame> frames;
    std::vector<std::string> errors;
};

// The chunk must be above zero, or the outer loop would never advance. Frames and errors are
// gathered in separate lists, so their order relative to each other is lost.
Fed feedAll(AsciiParser &parser, std::string_view text, std::size_t chunk)
{
    Fed fed;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        auto piece = bytesOf(text.substr(at, chunk));
        // One feed may stop before the end of the piece and hands back at most one frame, so the
        // rest is fed again from where it stopped; without this loop, two frames in one chunk
        // would yield just the first.
        while (!piece.empty()) {
            std::size_t used = 0;
            auto result = parser.feed(piece, used);
            piece = piece.subspan(used);
            if (result.frame)
                fed.frames.push_back(std::move(*result.frame));
            if (result.error)
                fed.errors.push_back(*result.error);
        }
    }
    return fed;
}

TEST(ModbusAscii, RequestFramesCarryHexAndTheLrc)
{
    // Station 1 reads one holding register at 0: 01 03 00 00 00 01, LRC 0xFB.
    const auto read = readRequest(kReadHoldingRegisters, 0, 1);
    EXPECT_EQ(asciiFrame(1, read), ":010300000001FB\r\n");
    const uint16_t values[] = {0x1234};
    // The bytes 11 10 01 00 00 01 02 12 34 add up to 0x6B, and the LRC is its two's complement,
    // 0x95.
    EXPECT_EQ(asciiFrame(0x11, writeRegistersRequest(0x0100, values)), ":11100100000102123495\r\n");
    // Switching a coil on is sent as FF00. The sum 0x10B is cut to its low byte 0x0B before it is
    // negated to 0xF5.
    EXPECT_EQ(asciiFrame(2, writeCoilRequest(5, true)), ":02050005FF00F5\r\n");
}

TEST(ModbusAscii, ParserTakesAnySplitAndSkipsWhatIsNotAFrame)
{
    const std::string reply = ":010302002AD0\r\n";   // station 1, function 3, 2 bytes, 0x002A
    struct Case {
        const char *name;
        std::string text;
        std::size_t chunk;
        std::size_t frames;
        std::size_t errors;
    };
    // Where a good reply follows a broken one, one frame and one error are expected: the parser
    // must find its footing again. In the new colon case, the colon that ends the broken frame
    // also starts the good one.
    const Case cases[] = {
        {"whole frame", reply, 64, 1, 0},
        {"fed byte by byte", reply, 1, 1, 0},
        {"noise before the colon skipped", "\x00zz\r\n" + reply, 3, 1, 0},
        {"two frames at once", reply + reply, 64, 2, 0},
        {"lower-case hex accepted", ":010302002ad0\r\n", 64, 1, 0},
        {"wrong LRC dropped, next frame kept", ":010302002AD1\r\n" + reply, 5, 1, 1},
        {"character that is not hex dropped", ":0103G2002AD0\r\n" + reply, 64, 1, 1},
        {"odd digit count dropped", ":010302002AD\r\n" + reply, 64, 1, 1},
        {"CR without LF dropped", ":010302002AD0\rX" + reply, 64, 1, 1},
        {"cut off by a new colon", ":0103" + reply, 64, 1, 1},
        {"too short", ":0103\r\n", 64, 0, 1},
        {"too long", ":" + std::string(600, '0') + "\r\n" + reply, 64, 1, 1},
    };
    for (const Case &c : cases) {
        // A new parser for each case keeps a half-read frame from leaking into the next.
        AsciiParser parser;
        const Fed fed = feedAll(parser, c.text, c.chunk);
        EXPECT_EQ(fed.frames.size(), c.frames) << c.name;
        EXPECT_EQ(fed.errors.size(), c.errors) << c.name;
        if (!fed.frames.empty()) {
            EXPECT_EQ(fed.frames.back().station, 1) << c.name;
            EXPECT_EQ(fed.frames.back().pdu, (std::vector<uint8_t>{3, 2, 0, 0x2A})) << c.name;
        }
    }
}

TEST(ModbusAscii, RepliesAreCheckedAgainstTheirRequest)
{
    // Registers come high byte first, so 01 00 reads as 256; the byte count 4 stands for two
    // registers.
    const uint8_t registers[] = {3, 4, 0x00, 0x07, 0x01, 0x00};
    EXPECT_EQ(parseRegistersReply(registers, 3, 2).value(), (std::vector<uint16_t>{7, 256}));
    EXPECT_FALSE(parseRegistersReply(registers, 3, 3)) << "count differs";
    EXPECT_FALSE(parseRegistersReply(registers, 4, 2)) << "other function";
    // Announces four data bytes but carries one.
    const uint8_t shortReply[] = {3, 4, 0x00};
    EXPECT_FALSE(parseRegistersReply(shortReply, 3, 2));
    // 0x83 is function 3 with the top bit set, which marks an exception; the code follows it.
    const uint8_t exception[] = {0x83, 2};
    EXPECT_EQ(parseRegistersReply(exception, 3, 1).error(), "exception 2");

    // Bits are unpacked from the lowest up, so 0b10000101 gives 1,0,1,0,0,0,0,1 and the ninth
    // comes from bit 0 of the second byte. Seventeen bits would need a third byte.
    const uint8_t coils[] = {1, 2, 0b1000'0101, 0b1};
    EXPECT_EQ(parseBitsReply(coils, 1, 9).value(), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_FALSE(parseBitsReply(coils, 1, 17));

    const uint8_t written[] = {16, 0x01, 0x00, 0x00, 0x01};
    EXPECT_TRUE(parseWriteReply(written, 16, 0x100));
    EXPECT_FALSE(parseWriteReply(written, 16, 0x101));
    EXPECT_FALSE(parseWriteReply(std::span<const uint8_t>(), 16, 0));
}

} // namespace
