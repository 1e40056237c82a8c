// Which reply answers which request, and the RTU and TCP framings a reply arrives in.
#include "outside/plc_driver/modbus/modbus_replies.h"

#include <gtest/gtest.h>

using namespace outside::modbus;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReplyFit, OnlyTheReplyOfItsOwnRequestIsAnAnswer)
{
    // Two bytes go to a register, so ten registers are answered by a byte count of 20; 18 and 22
    // are each one register off.
    const Bytes readTen = readRequest(kReadHoldingRegisters, 20, 10);
    // Coils come eight to a byte, so thirteen need two bytes, the second only partly filled.
    const Bytes readThirteenBits = readRequest(kReadCoils, 0, 13);
    const uint16_t two[] = {7, 8};
    // Address 300 is 0x012C, which is why a matching echo below carries 0x01, 0x2C and then the
    // count 2.
    const Bytes writeTwo = writeRegistersRequest(300, two);
    const Bytes coilOn = writeCoilRequest(5, true);
    // The byte count and the length agree by construction here. The case that needs them to
    // disagree cuts the finished reply from 22 bytes to 20, leaving eighteen data bytes behind a
    // count of twenty.
    const auto dataReply = [](uint8_t function, uint8_t bytes) {
        Bytes reply{function, bytes};
        reply.resize(2 + bytes, 0x11);
        return reply;
    };
    struct Case {
        const char *name;
        Bytes request;
        Bytes reply;
        ReplyFit fit;
    };
    // An exception reply carries the function with its top bit set and then a code: 0x83 is 3 +
    // 0x80 and belongs to the read asked, while 0x84 belongs to function 4. A coil switched on is
    // echoed as 0xFF, 0.
    const Case cases[] = {
        {"ten registers, twenty bytes", readTen, dataReply(3, 20), ReplyFit::Answer},
        {"a register short", readTen, dataReply(3, 18), ReplyFit::Foreign},
        {"a register more", readTen, dataReply(3, 22), ReplyFit::Foreign},
        {"byte count says twenty, eighteen came", readTen, [&] { Bytes r = dataReply(3, 20); r.resize(20); return r; }(), ReplyFit::Foreign},
        {"input registers for holding registers", readTen, dataReply(4, 20), ReplyFit::Foreign},
        {"exception of the function asked", readTen, {0x83, 2}, ReplyFit::Exception},
        {"exception of another function", readTen, {0x84, 2}, ReplyFit::Foreign},
        {"exception without its code", readTen, {0x83}, ReplyFit::Foreign},
        {"thirteen coils in two bytes", readThirteenBits, dataReply(1, 2), ReplyFit::Answer},
        {"thirteen coils in one byte", readThirteenBits, dataReply(1, 1), ReplyFit::Foreign},
        {"write echoes address and count", writeTwo, {16, 0x01, 0x2C, 0, 2}, ReplyFit::Answer},
        {"write echo of another address", writeTwo, {16, 0x01, 0x2D, 0, 2}, ReplyFit::Foreign},
        {"write echo of another count", writeTwo, {16, 0x01, 0x2C, 0, 1}, ReplyFit::Foreign},
        {"coil echo of its value", coilOn, {5, 0, 5, 0xFF, 0}, ReplyFit::Answer},
        {"coil echo of the other value", coilOn, {5, 0, 5, 0, 0}, ReplyFit::Foreign},
        {"empty reply", readTen, {}, ReplyFit::Foreign},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replyFits(c.request, c.reply), c.fit) << c.name;
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(RtuFrames, WholeFramesAreTakenOutOfAnySplitAndNoise)
{
    // Station, six PDU bytes and two check bytes make nine, so the five bytes of the half frame
    // below can never complete it.
    const Bytes reply = rtuFrame(1, Bytes{3, 4, 0x12, 0x34, 0x56, 0x78});
    const Bytes other = rtuFrame(2, Bytes{16, 0, 1, 0, 2});
    Bytes badCrc = reply;
    // The last byte belongs to the check, so station, function and length stay plausible and only
    // the check can reject the frame.
    badCrc.back() ^= 0xFF;
    struct Case {
        const char *name;
        Bytes line;
        std::vector<uint8_t> stations;   // of the frames taken, in order
    };
    // The head 1, 3, 250 announces 255 bytes: three of head, 250 of data and two of check. Far
    // fewer follow, so waiting for them would hold back the good frame behind it.
    const Case cases[] = {
        {"one frame", reply, {1}},
        {"two frames at once", joined({reply, other}), {1, 2}},
        {"noise before the frame", joined({Bytes{0xFF, 0x00, 0x42}, reply}), {1}},
        {"a head that announces 250 bytes right before the frame", joined({Bytes{1, 3, 250, 9}, reply}), {1}},
        {"bad check dropped, next frame kept", joined({badCrc, other}), {2}},
        {"an unknown function", joined({Bytes{1, 0x41, 0, 0, 0}, other}), {2}},
        {"half a frame", Bytes(reply.begin(), reply.begin() + 5), {}},
    };
    for (const Case &c : cases) {
        // Each line is fed byte by byte, in threes and whole, since the frames found must not
        // depend on how the bytes were split.
        for (std::size_t chunk : {std::size_t(1), std::size_t(3), c.line.size()}) {
            Bytes buffer;
            std::vector<uint8_t> taken;
            for (std::size_t at = 0; at < c.line.size(); at += chunk) {
                buffer.insert(buffer.end(), c.line.begin() + at, c.line.begin() + std::min(at + chunk, c.line.size()));
                // One feed can complete several frames, so the buffer is drained before the next.
                // What is left of an unfinished frame must stay in it for the following bytes to
                // join.
                while (auto frame = takeRtuFrame(buffer))
                    taken.push_back(frame->station);
            }
            EXPECT_EQ(taken, c.stations) << c.name << ", fed " << chunk << " bytes at a time";
        }
    }
    // The PDU comes back without station and check, and the bytes of the frame leave the buffer.
    Bytes buffer = reply;
    const auto frame = takeRtuFrame(buffer);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pdu, (Bytes{3, 4, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_TRUE(buffer.empty());
}

TEST(RtuFrames, EndlessNoiseIsKeptBounded)
{
    // Ten thousand bytes go in, and the limit is checked after each hundred, so the buffer may not
    // outgrow it even between calls.
    Bytes buffer;
    for (int i = 0; i < 100; ++i) {
        const Bytes noise(100, static_cast<uint8_t>(i));
        buffer.insert(buffer.end(), noise.begin(), noise.end());
        EXPECT_FALSE(takeRtuFrame(buffer));
        EXPECT_LE(buffer.size(), kMaxRtuBuffer);
    }
}

TEST(TcpFrames, TheTransactionAndUnitComeWithTheFrame)
{
    const Bytes pdu{3, 2, 0, 9};
    const Bytes frame = tcpFrame(0x1234, 7, pdu);
    // The length field is 5: the unit byte and four PDU bytes. The two zeros before it are the
    // protocol number.
    EXPECT_EQ(frame, (Bytes{0x12, 0x34, 0, 0, 0, 5, 7, 3, 2, 0, 9}));
    struct Case {
        const char *name;
        Bytes stream;
        std::vector<TcpTake> takes;
    };
    Bytes otherProtocol = frame;
    // Byte 3 is the low half of the protocol number, which is 0 for Modbus.
    otherProtocol[3] = 1;
    Bytes noPdu = frame;
    // A length of 1 covers the unit byte alone.
    noPdu[5] = 1;
    // The takes are the results of successive calls on one buffer, so NeedMore after a frame shows
    // that its bytes were removed.
    const Case cases[] = {
        {"one frame", frame, {TcpTake::Frame, TcpTake::NeedMore}},
        {"two frames", joined({frame, frame}), {TcpTake::Frame, TcpTake::Frame, TcpTake::NeedMore}},
        {"half a frame", Bytes(frame.begin(), frame.begin() + 9), {TcpTake::NeedMore}},
        {"another protocol number", otherProtocol, {TcpTake::Broken}},
        {"a length of no PDU", noPdu, {TcpTake::Broken}},
    };
    for (const Case &c : cases) {
        Bytes buffer = c.stream;
        for (TcpTake expected : c.takes) {
            TcpFrame out;
            const TcpTake take = takeTcpFrame(buffer, out);
            EXPECT_EQ(take, expected) << c.name;
            if (take == TcpTake::Frame) {
                EXPECT_EQ(out.transaction, 0x1234) << c.name;
                EXPECT_EQ(out.frame.station, 7) << c.name;
                EXPECT_EQ(out.frame.pdu, pdu) << c.name;
            }
        }
    }
}

} // namespace
