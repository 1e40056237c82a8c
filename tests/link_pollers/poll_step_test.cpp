/*
 * Steps a link poller by hand against a simulated PLC and checks what it requests, writes, stores
 * and shows. The fixture's PLC replies without delay and ticks calls the timer's step directly, so
 * the number of steps decides the outcome. An answered read spans two steps: one sends the
 * request, the next takes the reply, broadcasts it and sends the request after it. The link has to
 * be open before the scheme comes, the order openAndPoll keeps, or the timer stays off.
 */
#include "comm_server/server_core/link_writes.h"
#include "poller_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace merlo;

// First field of a scheme entry, before area, address and count: {W, 0, 100, 3} means words 100 to
// 102 of area 0. The recorded broadcasts put the count before the address.
constexpr uint8_t W = 0;
constexpr uint8_t B = 1;

using Link1 = PollerFixture<TComLink1>;
using Link2 = PollerFixture<TComLink2>;

TEST(PollStep, WriteReachesThePlcAndTheSchemeRangeIsReadAndBroadcast)
{
    Link1 f;
    f.plc.setWords(Link1::kStation, 0, 100, {11, 12, 13});
    f.plc.setBit(Link1::kStation, 1, 40, true);
    f.openAndPoll({{W, 0, 100, 3}, {B, 1, 39, 2}});
    ASSERT_TRUE(f.link.timerEnabled());
    const uint16_t value[] = {42};
    senderWRegister(f.context, 0, 500, value);

    // Write + word read; the word reply and the bit read at once; the bit reply.
    f.ticks(3);

    const auto writes = f.plc.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].station, Link1::kStation);
    EXPECT_EQ(writes[0].address, 500);
    EXPECT_EQ(writes[0].code, 16);
    EXPECT_EQ(f.plc.words(Link1::kStation, 0, 500, 1), std::vector<uint16_t>{42});
    EXPECT_TRUE(f.out.logLines.contains("ComLink1.Send Word.Addr:500 @Pos:1"));

    EXPECT_EQ(f.out.sent, (std::vector<std::string>{"W 0 3 100", "B 1 2 39"}));
    EXPECT_EQ(f.context.words.read(0, 101), 12);
    EXPECT_EQ(f.context.bits.read(1, 39), 0);
    EXPECT_EQ(f.context.bits.read(1, 40), 1);
    EXPECT_EQ(f.out.inversions, 2);
}

TEST(PollStep, StationsAndSchemeReadsAlternate)
{
    Link1 f;
    f.context.stations.with([](StationList &list) {
        list.count = 3;
        // The first, second and last fields are the station, its length and where its words land:
        // station 3's four words go to 1010 to 1013, so its second is read at 1011.
        list.entries[0] = {2, 4, 0, 1000};
        list.entries[1] = {3, 4, 0, 1010};
        list.entries[2] = {4, 4, 0, 1020};
        list.entries[3] = {5, 4, 0, 1030};   // beyond the count
    });
    f.plc.setWords(3, 0, 0, {31, 32, 33, 34});
    f.openAndPoll({{W, 0, 100, 3}});
    f.ticks(7);   // seven requests: each goes out in the step that takes the reply before it
    // F counts places in the station list from 1, so F1 is station 2 here; a bare number is the
    // scheme entry, counted from 0.
    EXPECT_EQ(f.out.readStates, (QStringList{"F1", "0", "F2", "0", "F3", "0", "F1"}));
    EXPECT_EQ(f.context.words.read(0, 1011), 32) << "station 3's reply lands at its destination";
    EXPECT_EQ(f.out.sent[2], "W 0 4 1010");
}

TEST(PollStep, StationWithoutLengthStopsStationReadsUntilTheNextScheme)
{
    Link1 f;
    f.context.stations.with([](StationList &list) {
        list.count = 3;
        list.entries[0] = {2, 4, 0, 1000};
        list.entries[1] = {3, 0, 0, 1010};
        list.entries[2] = {4, 4, 0, 1020};
    });
    f.openAndPoll({{W, 0, 100, 3}, {W, 2, 5, 1}});
    f.ticks(5);
    // The zero length is met when the second station's turn comes. Scheme entry 1 is read in its
    // place, and station 4 behind it is not reached. A new scheme starts the list again at F1.
    EXPECT_EQ(f.out.readStates, (QStringList{"F1", "0", "1", "0", "1"}));
    f.out.readStates.clear();
    f.scheme({{W, 0, 100, 3}});
    f.ticks(1);
    EXPECT_EQ(f.out.readStates, (QStringList{"F1"}));
}

TEST(PollStep, UnansweredReadIsGivenUpAfterTheTimeout)
{
    struct Case {
        const char *name;
        int timeoutTicks;
        int ticks;
        int requests;
    };
    // An unanswered read takes the time-out plus two steps, one to ask and one to give up.
    // Time-out 0 asks on steps 1, 3 and 5, three times in 6; time-out 4 asks on steps 1 and 7,
    // twice in 12.
    const Case cases[] = {
        {"time-out 0 gives up on the next step", 0, 6, 3},
        {"time-out 4 waits four steps more", 4, 12, 2},
    };
    for (const Case &c : cases) {
        Link1 f(1, c.timeoutTicks);
        f.plc.setResponding(false);
        f.openAndPoll({{W, 0, 100, 3}});
        f.ticks(c.ticks);
        EXPECT_EQ(f.out.readStates.size(), c.requests) << c.name;
        EXPECT_TRUE(f.out.sent.empty()) << c.name;
    }
}

TEST(PollStep, SchemeOfServerWordsOnlySendsWritesAndNoReads)
{
    Link1 f;
    f.openAndPoll({{W, 1, 0, 10}});
    // The area 1 entry is left out of the link's own list, yet the timer steps still have to send
    // queued writes.
    EXPECT_TRUE(f.link.scheme().empty());
    const uint16_t values[] = {1, 2};
    senderWRegister(f.context, 2, 30, values);
    f.ticks(3);
    EXPECT_TRUE(f.out.readStates.isEmpty());
    const auto writes = f.plc.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, 102);
    EXPECT_EQ(writes[0].data, (std::vector<uint16_t>{1, 2}));
}

TEST(PollStep, PollingStartsWithTheFirstSchemeAfterOpening)
{
    Link1 f;
    f.scheme({{W, 0, 100, 3}});
    EXPECT_FALSE(f.link.timerEnabled()) << "the scheme came while the link was closed";
    f.link.LinkInitialize();
    EXPECT_FALSE(f.link.timerEnabled()) << "opening does not start the timer";
    EXPECT_EQ(f.out.lamp, LampColour::Green);
    EXPECT_TRUE(f.context.link1Open);
    f.scheme({{W, 0, 100, 3}});
    EXPECT_TRUE(f.link.timerEnabled());
    f.link.ComLinkClose();
    EXPECT_FALSE(f.link.timerEnabled());
    EXPECT_FALSE(f.context.link1Open);
    EXPECT_EQ(f.out.lamp, LampColour::Grey);
    EXPECT_FALSE(f.plc.isOpen());
}

TEST(PollStep, PortThatCannotOpenIsLoggedAndReported)
{
    Link1 f;
    // com counts from 0, while the log and the failure report count from 1: 2 is shown as port 3,
    // and the driver still gets 2.
    f.header([](ServerHeader &h) { h.links[0].com = 2; });
    f.plc.setOpenRefused(true);
    f.link.LinkInitialize();
    EXPECT_FALSE(f.link.isOpen());
    EXPECT_EQ(f.out.logLines, (QStringList{"OpenPort (3) Fail", "Link1: the port cannot be opened"}));
    EXPECT_EQ(f.out.failedPorts, std::vector<int>{3});
    f.plc.setOpenRefused(false);
    f.link.LinkInitialize();
    EXPECT_EQ(f.out.logLines.mid(2), (QStringList{"OpenPort (3) Succeed", "Link1: simulated PLC"}));
    EXPECT_EQ(f.plc.openSettings()->port, 2);
}

TEST(PollStep, HeaderAlarmBitsJoinEveryLink1Scheme)
{
    struct Case {
        const char *name;
        uint8_t alarmMode;
        uint8_t perBit;
        bool read;
    };
    const Case cases[] = {
        {"alarms by bit", 1, 1, true},
        {"no alarms", 0, 1, false},
        {"alarms by word", 1, 0, false},
    };
    for (const Case &c : cases) {
        Link1 f;
        f.header([&](ServerHeader &h) {
            h.stored[95 - 2] = c.alarmMode;   // AlarmMode
            h.stored[96 - 2] = 0x2C;          // AlarmAddress 300, low byte first
            h.stored[97 - 2] = 0x01;
            h.stored[98 - 2] = c.perBit;      // AlarmPerBit
            h.stored[99 - 2] = 16;            // AlarmCount
        });
        f.openAndPoll({{B, 0, 290, 5}});
        // The alarm entry needs both the mode and the per-bit flag at 1. It comes after the
        // scheme's own entries, with its address from the two stored bytes: 0x2C + 0x01 * 256 =
        // 300.
        const SchemeEntries expected = c.read ? SchemeEntries{{B, 0, 290, 5}, {B, 0, 300, 16}} : SchemeEntries{{B, 0, 290, 5}};
        EXPECT_EQ(f.link.scheme(), expected) << c.name;
    }
}

} // namespace
