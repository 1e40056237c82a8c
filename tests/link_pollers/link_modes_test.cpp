/*
 * Steps the two link pollers tick by tick against the fixture's PLC and checks the reads they
 * start, the writes the PLC gets, the broadcasts, and the words and bits in the context. Header
 * settings go in before the link is opened with its scheme, and ticks are counted from there, so
 * the expected results depend on the exact tick.
 */
#include "comm_server/server_core/link_writes.h"
#include "poller_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace merlo;

// Kind of a scheme entry, followed by area, address and count. Broadcasts put the count before the
// address: {W, 2, 10, 2} on link 2 comes out as "W 10 2 10".
constexpr uint8_t W = 0;

using Link1 = PollerFixture<TComLink1>;
using Link2 = PollerFixture<TComLink2>;

// An address splits into station firstStation + address / unit and register address % unit. With
// 10 and 100, address 250 is register 50 of station 12, and 130 is register 30 of station 11.
void extendedMode(Link1 &f, int firstStation, int unit)
{
    f.header([&](ServerHeader &h) { h.extended = ExtendedIdMode{true, firstStation, unit}; });
}

TEST(ExtendedIdMode, AddressNamesStationAndRegister)
{
    Link1 f;
    extendedMode(f, 10, 100);
    f.plc.setWords(12, 0, 50, {77});
    f.openAndPoll({{W, 0, 250, 1}});
    const uint16_t value[] = {5};
    senderWRegister(f.context, 0, 130, value);
    f.ticks(2);
    const auto writes = f.plc.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].station, 11);
    EXPECT_EQ(writes[0].address, 30);
    EXPECT_TRUE(f.out.logLines.contains("ComLink1.Send PLC_ID:11 Word.Addr:30 @Pos:1"));
    EXPECT_EQ(f.context.words.read(0, 250), 77) << "the reply lands at the address the scheme named";
}

TEST(ExtendedIdMode, FiveIdleStepsFollowEveryReply)
{
    Link1 f;
    extendedMode(f, 1, 100);
    f.openAndPoll({{W, 0, 0, 1}});
    f.ticks(1);
    EXPECT_EQ(f.out.readStates.size(), 1) << "the first request goes out at once";
    // Tick 2 takes the reply and ticks 3 to 7 idle, so the second request is due on tick 8.
    f.ticks(6);   // reply, then five idle steps
    EXPECT_EQ(f.out.readStates.size(), 1);
    f.ticks(1);
    EXPECT_EQ(f.out.readStates.size(), 2);
}

TEST(Link2, WritesAndRepliesUseAreasFromEight)
{
    Link2 f;
    f.plc.setWords(Link2::kStation, 2, 10, {4, 5});
    f.openAndPoll({{W, 2, 10, 2}});
    const uint16_t value[] = {9};
    // Area 11 is the PLC's area 3, since link 2 counts its areas from 8; the write arrives with
    // code 103.
    senderWRegister(f.context, 11, 3, value);
    EXPECT_EQ(f.context.words.read(11, 3), 0) << "link 2 writes do not change the image";
    f.ticks(2);
    const auto writes = f.plc.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, 103);
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"W 10 2 10"});
    EXPECT_EQ(f.context.words.read(10, 11), 5);
    EXPECT_TRUE(f.out.logLines.contains("ComLink2.Send Word.Addr:3 @Pos:1"));
    EXPECT_EQ(f.out.logLines.mid(4, 3), (QStringList{"0 2 10 2", "--------", "0 2 10 2"}));
}

TEST(Link2, FixedBlockAlternatesWithTheScheme)
{
    Link2 f;
    f.header([](ServerHeader &h) {
        // The links are indexed from 0, so entry 1 belongs to link 2.
        h.links[1].fixedAddress = 500;
        h.links[1].fixedLength = 40;
    });
    f.plc.setWords(Link2::kStation, 0, 500, {1, 2, 3});
    f.openAndPoll({{W, 0, 0, 1}});
    f.ticks(3);
    EXPECT_EQ(f.out.readStates, (QStringList{"F", "0", "F"}));
    EXPECT_EQ(f.out.sent[0], "W 8 30 500") << "capped at 30 words, into word area 8";
    EXPECT_EQ(f.context.words.read(8, 502), 3);
}

TEST(Link2, StationRecordsLandInTheServersWords)
{
    Link2 f(22);
    f.openAndPoll({{W, 0, 0, 1}});
    f.plc.sendStationRecord(301, {1, 2, 3, 4, 5, 6, 7});
    f.ticks(3);   // request, then records are taken while waiting
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"W 1 7 10"});
    // Seven words from word 10 end at 16, so the last value shows that the whole record landed.
    EXPECT_EQ(f.context.words.read(1, 16), 7);
}

TEST(Link1, FreeProtocolBlockIsBroadcastFromItsCountWord)
{
    Link1 f(8);
    f.openAndPoll({});
    f.plc.sendFreeBlock({10, 20, 30});
    // An empty scheme keeps the link ready, and what the PLC sent is still taken.
    f.link.Timer1Timer();
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"W 1 4 20000"});
    f.out.sent.clear();
    // This block is sent before the link is opened again and must still be taken. Its count word
    // goes to 20000 and the values to 20001 to 20003, four words in all.
    f.plc.sendFreeBlock({10, 20, 30});
    f.openAndPoll({{W, 0, 0, 1}});
    f.ticks(2);
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"W 1 4 20000"});
    EXPECT_EQ(f.context.words.read(1, 20003), 30);
}

TEST(Link1, ModbusMasterRequestsAreAnsweredFromTheImage)
{
    struct Case {
        const char *name;
        uint16_t function;
        uint16_t count;
        std::vector<uint16_t> answer;   // empty: no answer
    };
    // Function 3 reads word area 0, 4 reads word area 2, and 5 reads bits. A request for 200 words
    // gets 52: the two set here and 50 zeros.
    const Case cases[] = {
        {"holding words", 3, 2, {21, 22}},
        {"input words", 4, 1, {41}},
        {"coils as one word each", 5, 3, {1, 0, 1}},
        {"unknown function", 9, 1, {}},
        {"count held to the answer buffer", 3, 200, [] {
             std::vector<uint16_t> held(52, 0);
             held[0] = 21;
             held[1] = 22;
             return held;
         }()},
    };
    for (const Case &c : cases) {
        Link1 f(13);
        f.context.words.write(0, 100, 21);
        f.context.words.write(0, 101, 22);
        f.context.words.write(2, 100, 41);
        f.context.bits.write(0, 100, 1);
        f.context.bits.write(0, 102, 1);
        f.openAndPoll({{W, 0, 0, 1}});
        f.plc.sendMasterRequest(c.function, c.count, 100);
        f.ticks(2);
        const auto writes = f.plc.takeWrites();
        if (c.answer.empty()) {
            EXPECT_TRUE(writes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(writes.size(), 1u) << c.name;
        // The answer reaches the PLC as a write whose address field repeats the function.
        EXPECT_EQ(writes[0].code, 170) << c.name;
        EXPECT_EQ(writes[0].address, c.function) << c.name;
        EXPECT_EQ(writes[0].data, c.answer) << c.name;
    }
}

TEST(Link1, ModbusMasterWritesReachTheImage)
{
    Link1 f(13);
    f.openAndPoll({{W, 0, 0, 1}});
    // Function 1 writes words and function 2 writes bits; the second word, 9, lands at 300 + 1.
    f.plc.sendMasterRequest(1, 2, 300, {8, 9});
    f.ticks(2);
    EXPECT_EQ(f.context.words.read(0, 301), 9);
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"W 0 2 300"});
    f.plc.sendMasterRequest(2, 1, 40, {1});
    f.ticks(1);
    EXPECT_EQ(f.context.bits.read(0, 40), 1);
    EXPECT_EQ(f.out.sent.back(), "B 0 1 40");
}

} // namespace
