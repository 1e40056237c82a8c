// What the pollers do where the plain request-and-reply steps would go wrong: a silent PLC shows
// on the lamp, replies past the image are cut where the image ends, a bit write that reaches no
// PLC says so.
#include "comm_server/server_core/link_writes.h"
#include "poller_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;

constexpr uint8_t W = 0;
using Link1 = PollerFixture<TComLink1>;

TEST(LinkLamp, SilentPlcGreysTheLampAndItsNextReplyLightsIt)
{
    Link1 f(1, 2);
    f.plc.setWords(Link1::kStation, 0, 0, {1});
    f.openAndPoll({{W, 0, 0, 1}});
    f.ticks(2);
    ASSERT_EQ(f.out.sent.size(), 1u);
    EXPECT_EQ(f.out.lamp, LampColour::Green);

    f.plc.setResponding(false);
    f.ticks(8);
    EXPECT_EQ(f.out.lamp, LampColour::Grey);
    const int inversions = f.out.inversions;

    f.plc.setResponding(true);
    f.ticks(6);
    EXPECT_EQ(f.out.lamp, LampColour::Green);
    EXPECT_GT(f.out.inversions, inversions) << "replies blink the lamp again";
    EXPECT_GT(f.out.sent.size(), 1u);
}

TEST(LinkLamp, PlcThatSendsUnaskedIsNotSilentBetweenItsBlocks)
{
    Link1 f(13, 0);
    f.openAndPoll({{W, 0, 0, 1}});
    f.ticks(20);   // many time-outs without a block
    EXPECT_EQ(f.out.lamp, LampColour::Green);
}

TEST(ReplyClipping, AlarmBitsPastTheImageAreKeptUpToItsEnd)
{
    Link1 f;
    const int last = f.context.bits.perArea() - 1;
    f.header([&](ServerHeader &h) {
        h.stored[95 - 2] = 1;                              // AlarmMode
        h.stored[96 - 2] = static_cast<uint8_t>(last - 9); // AlarmAddress, low byte first
        h.stored[97 - 2] = static_cast<uint8_t>((last - 9) >> 8);
        h.stored[98 - 2] = 1;                              // AlarmPerBit
        h.stored[99 - 2] = 40;                             // AlarmCount: 30 bits past the image
    });
    f.plc.setBit(Link1::kStation, 0, last, true);
    f.openAndPoll({});
    f.ticks(2);
    EXPECT_EQ(f.out.sent, std::vector<std::string>{"B 0 10 " + std::to_string(last - 9)});
    EXPECT_EQ(f.context.bits.read(0, last), 1);
    EXPECT_EQ(f.out.readStates.size(), 2) << "the reply was taken although it did not fit, and the next read went out";
}

TEST(BitWrites, BitsOfAreasWithoutAWriteCodeReachNoPlc)
{
    merlo::ServerContext context;
    struct Case {
        const char *name;
        int area;
        bool queued;
    };
    const Case cases[] = {
        {"bit area 0 of link 1", 0, true},
        {"bit area 4 of link 1", 4, true},
        {"bit area 5 has no code", 5, false},
        {"bit area 7 has no code", 7, false},
        {"bit area 13 of link 2 has no code", 13, false},
        {"bit area 12 of link 2", 12, true},
        {"no such area", 16, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(senderBRegister(context, c.area, 1, 10, 1), c.queued) << c.name;
}

// The link panel's station and fixed block reach a link that is open on its next poll; nothing
// waits for the next project download to reopen it.
TEST(PanelEdits, StationAndFixedBlockApplyToAnOpenLinkOnItsNextPoll)
{
    using Link2 = PollerFixture<TComLink2>;
    Link2 f;
    f.header([](ServerHeader &h) {
        h.links[1].fixedAddress = 500;
        h.links[1].fixedLength = 2;
    });
    f.plc.setWords(Link2::kStation, 0, 500, {1, 2});
    f.plc.setWords(9, 0, 600, {61, 62, 63});
    f.openAndPoll({});
    f.ticks(2);
    ASSERT_EQ(f.context.words.read(8, 501), 2);

    // As the panel's edit stores it: the station and the block of link 2.
    f.header([](ServerHeader &h) {
        h.links[1].id = 9;
        h.links[1].fixedAddress = 600;
        h.links[1].fixedLength = 3;
    });
    const uint16_t value[] = {5};
    senderWRegister(f.context, 8, 40, value);
    f.ticks(3);
    EXPECT_EQ(f.context.words.read(8, 602), 63) << "the new block, from the new station";
    const auto writes = f.plc.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].station, 9) << "the write after the edit goes to the new station";
    EXPECT_TRUE(f.link.isOpen()) << "the link was not reopened for it";
}

} // namespace
