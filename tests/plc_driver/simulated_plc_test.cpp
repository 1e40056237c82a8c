/*
 * Runs the simulated PLC through the driver, as a caller of the driver would use it, and compares
 * the replies and logged writes with the PLC's own memory. A read takes two steps: the request
 * goes out on the link, and a later retake fetches the reply once the PLC's clock has passed the
 * delay. The fixture owns that clock and sets the delay to zero, so tests about timing set their
 * own delay and step the time. Under the passive protocols the PLC sends blocks unasked, and the
 * same retake fetches them.
 */
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace std::chrono_literals;
using outside::DriverLink;
using outside::PlcDriver;
using outside::RegisterKind;
using outside::SimulatedPlc;

// A driver over a PLC of the test's own, with time stepped by hand.
class SimulatedPlcTest : public ::testing::Test {
protected:
    SimulatedPlcTest()
        : driver_([this](int, const outside::LinkSettings &s) { return plc_.open(s); })
    {
        // The PLC asks for the time through this callback, so adding to now_ is all it takes to
        // let time pass.
        plc_.setClock([this] { return now_; });
        plc_.setReplyDelay(0ms);
        driver_.init(nullptr, nullptr);
    }

    // Hands out the same link 1 on each call, so a test that changes the protocol closes the link
    // before opening it again. The other settings lie within their ranges.
    DriverLink &openLink(int protocol = 1)
    {
        DriverLink &link = driver_.link(1);
        EXPECT_EQ(link.linkInitialize(protocol, 6, 0, 0, 3, 0), 1);
        return link;
    }

    // The PLC stands before the driver because members are destroyed in reverse order: the driver
    // and its links go while the PLC still exists.
    SimulatedPlc plc_;
    SimulatedPlc::Clock::time_point now_{};
    PlcDriver driver_;
};

TEST_F(SimulatedPlcTest, LinkSettingsOutOfRangeOpenNothing)
{
    struct Case {
        const char *name;
        std::array<int, 6> args;   // protocol, baud code, port, parity, data bits, stop
        bool opens;
    };
    // Each refused row has a single value one step outside its range, so the refusal can only come
    // from that value. Ports count from 0, which makes 8 COM9.
    const Case cases[] = {
        {"lowest of every range", {0, 0, 0, 0, 1, 0}, true},
        {"highest of every range", {25, 16, 7, 2, 3, 2}, true},
        {"protocol past the list", {26, 6, 0, 0, 3, 0}, false},
        {"negative protocol", {-1, 6, 0, 0, 3, 0}, false},
        {"baud code past 921600", {1, 17, 0, 0, 3, 0}, false},
        {"port COM9", {1, 6, 8, 0, 3, 0}, false},
        {"parity mark", {1, 6, 0, 3, 3, 0}, false},
        {"data-bits code 0", {1, 6, 0, 0, 0, 0}, false},
        {"stop code 3", {1, 6, 0, 0, 3, 3}, false},
    };
    for (const Case &c : cases) {
        DriverLink &link = driver_.link(1);
        const auto &a = c.args;
        EXPECT_EQ(link.linkInitialize(a[0], a[1], a[2], a[3], a[4], a[5]) != 0, c.opens) << c.name;
        EXPECT_EQ(plc_.isOpen(), c.opens) << c.name;
        // Closes the link even after a refusal, so that an open port left by one row cannot pass
        // for the result of the next.
        link.linkClose();
    }
}

TEST_F(SimulatedPlcTest, ReadCodesReachTheirAreas)
{
    struct Case {
        const char *name;
        uint8_t code;
        RegisterKind kind;
        int area;
    };
    const Case cases[] = {
        {"code 3 word area 0", 3, RegisterKind::Word, 0},   {"code 4 word area 2", 4, RegisterKind::Word, 2},
        {"code 101 word area 3", 101, RegisterKind::Word, 3}, {"code 1 bit area 0", 1, RegisterKind::Bit, 0},
        {"code 2 bit area 1", 2, RegisterKind::Bit, 1},     {"code 105 bit area 2", 105, RegisterKind::Bit, 2},
        {"code 106 bit area 3", 106, RegisterKind::Bit, 3}, {"code 107 bit area 4", 107, RegisterKind::Bit, 4},
    };
    // Every area holds a different value at the same address, so a wrong area shows.
    for (int area = 0; area <= 4; ++area) {
        // Area 2, for example, holds 1002 and 2002. The second word shows that the read moves on
        // to the next address within the same area.
        plc_.setWords(100, area, 500, {static_cast<uint16_t>(1000 + area), static_cast<uint16_t>(2000 + area)});
        plc_.setBit(100, area, 500, area % 2 == 0);
        plc_.setBit(100, area, 501, area % 2 == 1);
    }
    DriverLink &link = openLink();
    link.setDeviceId(100);
    for (const Case &c : cases) {
        if (c.kind == RegisterKind::Word) {
            link.readWords(500, 2, c.code);
            uint16_t got[2] = {};
            ASSERT_EQ(link.retakeWords(got, 2), 1) << c.name;
            EXPECT_EQ(got[0], 1000 + c.area) << c.name;
            EXPECT_EQ(got[1], 2000 + c.area) << c.name;
        } else {
            link.readBits(500, 2, c.code);
            // Starts at 9, which no bit can be, so a retake that reports success without filling
            // the array fails.
            uint8_t got[2] = {9, 9};
            ASSERT_EQ(link.retakeBits(got, 2), 1) << c.name;
            EXPECT_EQ(got[0], c.area % 2 == 0 ? 1 : 0) << c.name;
            EXPECT_EQ(got[1], c.area % 2 == 1 ? 1 : 0) << c.name;
        }
    }
}

TEST_F(SimulatedPlcTest, ReplyComesAfterTheDelayAndIsTakenOnce)
{
    plc_.setReplyDelay(40ms);
    plc_.setWords(0, 0, 10, {77});
    DriverLink &link = openLink();
    link.readWords(10, 1, 3);
    uint16_t got = 0;
    EXPECT_EQ(link.retakeWords(&got, 1), 0) << "no reply before the delay";
    // The reply is still missing at 39 ms and there at exactly 40 ms: the delay is over once it
    // has fully passed, not a moment later.
    now_ += 39ms;
    EXPECT_EQ(link.retakeWords(&got, 1), 0);
    now_ += 1ms;
    ASSERT_EQ(link.retakeWords(&got, 1), 1);
    EXPECT_EQ(got, 77);
    EXPECT_EQ(link.retakeWords(&got, 1), 0) << "a reply is taken once";
}

TEST_F(SimulatedPlcTest, ReplyIsWhatThePlcHeldWhenAsked)
{
    plc_.setReplyDelay(10ms);
    plc_.setWords(0, 0, 0, {1});
    DriverLink &link = openLink();
    link.readWords(0, 1, 3);
    // Changed between request and reply, so the 1 expected below proves that the values are fixed
    // when the read is asked, not when it is taken.
    plc_.setWords(0, 0, 0, {2});
    now_ += 10ms;
    uint16_t got = 0;
    ASSERT_EQ(link.retakeWords(&got, 1), 1);
    EXPECT_EQ(got, 1);
}

TEST_F(SimulatedPlcTest, ReadsThatCannotBeAnsweredTimeOut)
{
    struct Case {
        const char *name;
        int address;
        int count;
        uint8_t code;
        bool bitRead;
    };
    // Seven words from 65530 would end at 65536, one past the last address, and the whole read
    // goes unanswered rather than being cut short.
    const Case cases[] = {
        {"word read past address 65535", 65530, 7, 3, false},
        {"read code of no area", 0, 1, 9, false},
        {"bit code on a word read", 0, 1, 1, false},
        {"word code on a bit read", 0, 1, 3, true},
        {"negative address", -1, 1, 3, false},
    };
    DriverLink &link = openLink();
    for (const Case &c : cases) {
        c.bitRead ? link.readBits(c.address, c.count, c.code) : link.readWords(c.address, c.count, c.code);
        // The reply delay is zero here, so after a second a missing reply is not merely late.
        now_ += 1s;
        uint16_t words[8] = {};
        uint8_t bits[8] = {};
        // Both kinds are retaken and added up, so a reply of the wrong kind would also show.
        EXPECT_EQ(link.retakeWords(words, 8) + link.retakeBits(bits, 8), 0) << c.name;
    }
}

TEST_F(SimulatedPlcTest, RetakeCopiesNoMoreThanTheDestinationHolds)
{
    plc_.setWords(0, 0, 0, {1, 2, 3, 4});
    DriverLink &link = openLink();
    link.readWords(0, 4, 3);
    // The third word is a marker behind the two the retake may fill; the reply holds four, and the
    // 3 must not land on it.
    uint16_t got[3] = {0, 0, 0xEEEE};
    ASSERT_EQ(link.retakeWords(got, 2), 1);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[2], 0xEEEE);
}

TEST_F(SimulatedPlcTest, WritesLandInTheirAreaOfTheirStation)
{
    DriverLink &link = openLink();
    link.setDeviceId(3);
    const uint16_t values[] = {11, 12};
    // Code 102 writes to word area 2 and code 110 to bit area 3, both at station 3, the device id
    // set on the link.
    EXPECT_EQ(link.writeWords(values, 200, 2, 102), 1);
    EXPECT_EQ(link.writeBit(1, 7, 110), 1);
    EXPECT_EQ(plc_.words(3, 2, 200, 2), (std::vector<uint16_t>{11, 12}));
    EXPECT_EQ(plc_.words(0, 2, 200, 2), (std::vector<uint16_t>{0, 0})) << "another station is untouched";
    EXPECT_TRUE(plc_.bit(3, 3, 7));
    // Taking the writes empties the log, which the last line of the test relies on. A bit write is
    // logged with its value as a single word.
    const auto writes = plc_.takeWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].station, 3);
    EXPECT_EQ(writes[0].code, 102);
    EXPECT_EQ(writes[1].kind, RegisterKind::Bit);
    EXPECT_EQ(writes[1].data, (std::vector<uint16_t>{1}));
    EXPECT_TRUE(plc_.takeWrites().empty());
}

TEST_F(SimulatedPlcTest, WritesWithoutAnAreaAreKeptButChangeNothing)
{
    DriverLink &link = openLink();
    const uint16_t value = 5;
    EXPECT_EQ(link.writeWords(&value, 0, 1, 99), 0) << "no area behind code 99";
    EXPECT_EQ(link.writeWords(&value, 65535, 1, 16), 1) << "the last address is writable";
    EXPECT_EQ(link.writeWords(&value, 65536, 1, 16), 0) << "one past it is not";
    // All three are logged, the two refused ones included, so the log shows what was sent and not
    // what changed memory.
    EXPECT_EQ(plc_.takeWrites().size(), 3u);
}

TEST_F(SimulatedPlcTest, PassiveProtocolsDeliverUnaskedBlocks)
{
    struct Case {
        const char *name;
        int protocol;
        // A plain function pointer is enough because the lambdas below capture nothing and are
        // handed the PLC.
        void (*send)(SimulatedPlc &);
        std::vector<uint16_t> lands;
    };
    // The count word of a free block counts itself, so two data words arrive behind a 3. A station
    // record has the station number and seven data words, eight in all, with zeros after the 1 and
    // 2 given.
    const Case cases[] = {
        {"free protocol block carries its count word", 8, [](SimulatedPlc &p) { p.sendFreeBlock({7, 8}); }, {3, 7, 8}},
        {"ModBus master request", 13, [](SimulatedPlc &p) { p.sendMasterRequest(3, 2, 40); }, {3, 2, 40}},
        {"fixed block as sent", 20, [](SimulatedPlc &p) { p.sendUnasked({4, 5, 6}); }, {4, 5, 6}},
        {"station record padded to seven data words", 22, [](SimulatedPlc &p) { p.sendStationRecord(301, {1, 2}); },
         {301, 1, 2, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        DriverLink &link = openLink(c.protocol);
        // Filled with 0xFFFF so that the padding zeros of a station record must really have been
        // written.
        std::vector<uint16_t> got(c.lands.size(), 0xFFFF);
        EXPECT_EQ(link.retakeWords(got.data(), static_cast<int>(got.size())), 0) << c.name << ": nothing sent yet";
        // Gives the read something to find, so that its silence comes from the protocol and not
        // from empty memory.
        plc_.setWords(0, 0, 0, {42});
        link.readWords(0, 1, 3);
        EXPECT_EQ(link.retakeWords(got.data(), static_cast<int>(got.size())), 0) << c.name << ": reads get no answer";
        c.send(plc_);
        ASSERT_EQ(link.retakeWords(got.data(), static_cast<int>(got.size())), 1) << c.name;
        EXPECT_EQ(got, c.lands) << c.name;
        EXPECT_EQ(link.retakeWords(got.data(), static_cast<int>(got.size())), 0) << c.name << ": taken once";
        link.linkClose();
    }
}

TEST_F(SimulatedPlcTest, AnswerToAModbusMasterIsKept)
{
    DriverLink &link = openLink(13);
    const uint16_t answer[] = {5, 6};
    // The address argument carries the function answered, 3 for a read of holding registers, and
    // the two words are the values for the master.
    EXPECT_EQ(link.writeWords(answer, 3, 2, outside::kMasterAnswerCode), 1);
    const auto writes = plc_.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, 3) << "the function number stands in the address";
    EXPECT_EQ(writes[0].data, (std::vector<uint16_t>{5, 6}));
}

TEST_F(SimulatedPlcTest, FixedBlockProtocolTakesNoWrites)
{
    DriverLink &link = openLink(20);
    const uint16_t value = 1;
    // Code 16 is accepted under protocol 1, so the refusal here comes from the protocol. Unlike a
    // write with an unknown code, this one does not reach the log either.
    EXPECT_EQ(link.writeWords(&value, 0, 1, 16), 0);
    EXPECT_EQ(link.writeBit(1, 0, 5), 0);
    EXPECT_TRUE(plc_.takeWrites().empty());
}

TEST_F(SimulatedPlcTest, SilentPlcAndMissingPort)
{
    DriverLink &link = openLink();
    plc_.setResponding(false);
    link.readWords(0, 1, 3);
    // A second is far beyond the zero delay, so the missing reply means silence and not lateness.
    now_ += 1s;
    uint16_t got = 0;
    EXPECT_EQ(link.retakeWords(&got, 1), 0);
    EXPECT_EQ(link.writeWords(&got, 0, 1, 16), 0);
    link.linkClose();
    plc_.setOpenRefused(true);
    // The same settings open in the other tests, so only the refused port can make this fail.
    EXPECT_EQ(link.linkInitialize(1, 6, 0, 0, 3, 0), 0);
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.retakeWords(&got, 1), 0) << "calls on a closed link do nothing";
}

TEST_F(SimulatedPlcTest, MemoryOutlivesTheLink)
{
    DriverLink &link = openLink();
    const uint16_t value = 321;
    link.writeWords(&value, 9, 1, 16);
    link.linkClose();
    EXPECT_FALSE(plc_.isOpen());
    // Code 3 reads the word area that code 16 wrote to. The value must come from the PLC's memory,
    // since the link was closed and opened again in between.
    openLink().readWords(9, 1, 3);
    uint16_t got = 0;
    ASSERT_EQ(driver_.link(1).retakeWords(&got, 1), 1);
    EXPECT_EQ(got, 321);
}

} // namespace
