// What the pollers do where the plain request-and-reply steps would go wrong: a silent PLC shows
// on the lamp, replies past the image are cut where the image ends, a bit write that reaches no
// PLC says so, a reply read before a write reached the PLC does not undo it, a write the driver
// gave up is read back.
#include "comm_server/server_core/link_writes.h"
#include "poller_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace merlo;

constexpr uint8_t W = 0;
using Link1 = PollerFixture<TComLink1>;

// One write leaves per step, ahead of that step's read; a read the PLC answers before it has the
// writes still waiting must not put their old values back into the image and on every screen.
TEST(StaleReplies, AReadOutWhileWritesWaitKeepsTheirValues)
{
    struct Case {
        const char *name;
        int link;
        int area;
    };
    const Case cases[] = {{"link 1", 1, 0}, {"link 2", 2, 8}};
    for (const Case &c : cases) {
        outside::SimulatedPlc plc;
        outside::SimulatedPlc::Clock::time_point now{};
        plc.setClock([&now] { return now; });
        plc.setReplyDelay(std::chrono::milliseconds(10));
        outside::PlcDriver driver{[&plc](int, const outside::LinkSettings &s) { return plc.open(s); }};
        ServerContext context;
        RecordedOutputs out;
        context.header.with([&](ServerHeader &h) {
            h.links[static_cast<std::size_t>(c.link - 1)] = LinkControls{.protocol = 1, .com = c.link - 1, .id = 7};
            h.timeoutTicks = {10, 10};
        });
        std::unique_ptr<ComLink> link;
        if (c.link == 1)
            link = std::make_unique<TComLink1>(context, driver.link(1), out);
        else
            link = std::make_unique<TComLink2>(context, driver.link(2), out);
        link->LinkInitialize();
        plc.setWords(7, 0, 300, std::vector<uint16_t>(21, 5));
        context.readSchemes.with([&](ReadSchemes &s) { (c.link == 2 ? s.link2 : s.link1) = {{W, 0, 300, 21}}; });
        link->CommunicationsScheme();

        link->Timer1Timer();   // the read of 300..320 is out, answered with the PLC's 5s
        senderWRegister(context, c.area, 320, std::vector<uint16_t>{42});
        senderWRegister(context, c.area, 301, std::vector<uint16_t>{43});
        now += std::chrono::milliseconds(10);
        link->Timer1Timer();   // its reply; the write of 320 and the next read leave
        EXPECT_EQ(context.words.read(c.area, 320), 42) << c.name;
        EXPECT_EQ(context.words.read(c.area, 301), 43) << c.name;
        EXPECT_EQ(context.words.read(c.area, 302), 5) << c.name << ": the rest of the reply is taken";
        now += std::chrono::milliseconds(10);
        link->Timer1Timer();   // 301 still waited when that read went out
        EXPECT_EQ(context.words.read(c.area, 301), 43) << c.name;
        now += std::chrono::milliseconds(10);
        link->Timer1Timer();   // read after both writes
        EXPECT_EQ(plc.words(7, 0, 300, 2), (std::vector<uint16_t>{5, 43})) << c.name;
        EXPECT_EQ(plc.words(7, 0, 320, 1), std::vector<uint16_t>{42}) << c.name;
        EXPECT_EQ(context.words.read(c.area, 320), 42) << c.name;
        EXPECT_EQ(context.words.read(c.area, 301), 43) << c.name;
        EXPECT_GE(out.sent.size(), 3u) << c.name;
    }
}

// The simulated PLC's backend, with the writes given up that the test names and every read asked.
struct GivingUpBackend : outside::PlcBackend {
    std::unique_ptr<outside::PlcBackend> inner;
    std::vector<outside::GivenUpWrite> &givenUp;
    std::vector<std::string> &reads;
    int station = 0;

    GivingUpBackend(std::unique_ptr<outside::PlcBackend> plc, std::vector<outside::GivenUpWrite> &given,
                    std::vector<std::string> &asked)
        : inner(std::move(plc)), givenUp(given), reads(asked)
    {
    }
    void setStation(int s) override
    {
        station = s;
        inner->setStation(s);
    }
    void requestWords(int address, int count, uint8_t code) override
    {
        reads.push_back(read('W', address, count, code));
        inner->requestWords(address, count, code);
    }
    void requestBits(int address, int count, uint8_t code) override
    {
        reads.push_back(read('B', address, count, code));
        inner->requestBits(address, count, code);
    }
    bool takeWords(std::span<uint16_t> destination) override { return inner->takeWords(destination); }
    bool takeBits(std::span<uint8_t> destination) override { return inner->takeBits(destination); }
    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override
    {
        return inner->writeWords(source, address, code);
    }
    bool writeBit(int value, int address, uint8_t code) override { return inner->writeBit(value, address, code); }
    std::vector<outside::GivenUpWrite> takeGivenUp() override { return std::exchange(givenUp, {}); }

    std::string read(char kind, int address, int count, uint8_t code) const
    {
        return std::string(1, kind) + " station " + std::to_string(station) + " address " + std::to_string(address) + " count "
            + std::to_string(count) + " code " + std::to_string(code);
    }
};

struct GivingUpLink : Link1 {
    std::vector<outside::GivenUpWrite> givenUp;
    std::vector<std::string> reads;

    GivingUpLink()
    {
        wrapBackend = [this](std::unique_ptr<outside::PlcBackend> simulated) {
            return std::make_unique<GivingUpBackend>(std::move(simulated), givenUp, reads);
        };
    }
    // Steps until the broadcast went out, at most the given number of steps.
    bool stepUntilSent(const std::string &broadcast, int most = 40)
    {
        for (int i = 0; i < most; ++i) {
            if (std::ranges::find(out.sent, broadcast) != out.sent.end())
                return true;
            link.Timer1Timer();
        }
        return std::ranges::find(out.sent, broadcast) != out.sent.end();
    }
};

// A write the driver gave up left its value in the image, where the PLC never took it: the block
// is read back from the station and address it went to, and the PLC's value replaces it on every
// screen. The register is not in the scheme, so nothing else would bring that value.
TEST(GivenUpWrites, AreReadBackSoTheImageShowsWhatThePlcHolds)
{
    struct Case {
        const char *name;
        bool extended;
        bool bit;
        int imageAddress;
        outside::GivenUpWrite givenUp;
        int plcStation;
        int plcAddress;
        const char *read;
        const char *broadcast;
        const char *told;   // what every client hears of the write given up
    };
    const Case cases[] = {
        {"register", false, false, 500, {false, Link1::kStation, 500, 2, 16}, Link1::kStation, 500,
         "W station 7 address 500 count 2 code 3", "W 0 2 500", "W 0 500 2"},
        {"register of unknown outcome", false, false, 500, {false, Link1::kStation, 500, 2, 16, true}, Link1::kStation,
         500, "W station 7 address 500 count 2 code 3", "W 0 2 500", "W 0 500 2 unknown"},
        {"register in extended ID mode", true, false, 130, {false, 11, 30, 1, 16}, 11, 30,
         "W station 11 address 30 count 1 code 3", "W 0 1 130", "W 0 130 1"},
        {"coil", false, true, 20, {true, Link1::kStation, 20, 1, 5}, Link1::kStation, 20,
         "B station 7 address 20 count 1 code 1", "B 0 1 20", "B 0 20 1"},
    };
    for (const Case &c : cases) {
        GivingUpLink f;
        if (c.extended)
            f.header([](ServerHeader &h) { h.extended = ExtendedIdMode{true, 10, 100}; });
        f.openAndPoll({{W, 0, 900, 1}});
        if (c.bit) {
            senderBRegister(f.context, 0, 1, c.imageAddress, 1);
        } else {
            const uint16_t values[] = {42, 43};
            senderWRegister(f.context, 0, c.imageAddress, std::span(values, c.givenUp.count));
        }
        f.ticks(c.extended ? 8 : 2);
        ASSERT_EQ(f.plc.takeWrites().size(), 1u) << c.name;
        // The PLC did not take it after all.
        if (c.bit) {
            f.plc.setBit(c.plcStation, 0, c.plcAddress, false);
        } else {
            f.plc.setWords(c.plcStation, 0, c.plcAddress, {3, 4});
        }
        f.givenUp.push_back(c.givenUp);
        ASSERT_TRUE(f.stepUntilSent(c.broadcast)) << c.name;
        EXPECT_EQ(std::ranges::count(f.reads, std::string(c.read)), 1) << c.name;
        EXPECT_EQ(f.out.givenUp, std::vector<std::string>{c.told}) << c.name;
        if (c.bit) {
            EXPECT_EQ(f.context.bits.read(0, c.imageAddress), 0) << c.name;
        } else {
            EXPECT_EQ(f.context.words.read(0, c.imageAddress), 3) << c.name;
        }
        const auto schemeReplies = std::ranges::count(f.out.sent, std::string("W 0 1 900"));
        f.ticks(c.extended ? 14 : 4);
        EXPECT_GT(std::ranges::count(f.out.sent, std::string("W 0 1 900")), schemeReplies) << c.name << ": the scheme goes on";
        EXPECT_EQ(std::ranges::count(f.reads, std::string(c.read)), 1) << c.name << ": read back once";
    }
}

// A PLC that leaves the read back unanswered is asked again, ten times in all, so that a device
// stalled for a moment still has its value shown; the same block given up twice before its read
// back is read back once.
TEST(GivenUpWrites, AnUnansweredReadBackIsAskedAgainTenTimesInAll)
{
    GivingUpLink f;
    f.openAndPoll({{W, 0, 900, 1}});
    f.ticks(2);
    f.plc.setResponding(false);
    f.givenUp = {{false, Link1::kStation, 500, 1, 16}, {false, Link1::kStation, 500, 1, 16}};
    f.ticks(600);
    const std::string readBack = "W station 7 address 500 count 1 code 3";
    EXPECT_EQ(std::ranges::count(f.reads, readBack), 10);
    EXPECT_EQ(std::ranges::count(f.out.sent, std::string("W 0 1 500")), 0) << "nothing broadcast that the PLC did not answer";
}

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

namespace {

// The simulated PLC's backend with stations that answer nothing, and the station of every read.
struct MutingBackend : outside::PlcBackend {
    std::unique_ptr<outside::PlcBackend> inner;
    const std::set<int> &muted;
    std::vector<int> &asked;
    int station = 0;
    int readStation = 0;

    MutingBackend(std::unique_ptr<outside::PlcBackend> plc, const std::set<int> &silent, std::vector<int> &stations)
        : inner(std::move(plc)), muted(silent), asked(stations)
    {
    }
    void setStation(int s) override
    {
        station = s;
        inner->setStation(s);
    }
    void requestWords(int address, int count, uint8_t code) override
    {
        asked.push_back(station);
        readStation = station;
        inner->requestWords(address, count, code);
    }
    void requestBits(int address, int count, uint8_t code) override { inner->requestBits(address, count, code); }
    bool takeWords(std::span<uint16_t> destination) override
    {
        return !muted.contains(readStation) && inner->takeWords(destination);
    }
    bool takeBits(std::span<uint8_t> destination) override { return inner->takeBits(destination); }
    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override
    {
        return inner->writeWords(source, address, code);
    }
    bool writeBit(int value, int address, uint8_t code) override { return inner->writeBit(value, address, code); }
};

struct StationsLink : Link1 {
    std::set<int> muted;
    std::vector<int> asked;

    StationsLink() : Link1(1, 4)
    {
        wrapBackend = [this](std::unique_ptr<outside::PlcBackend> simulated) {
            return std::make_unique<MutingBackend>(std::move(simulated), muted, asked);
        };
        context.stations.with([](StationList &list) {
            list.count = 3;
            list.entries[0] = {2, 4, 0, 1000};
            list.entries[1] = {3, 4, 0, 1010};
            list.entries[2] = {4, 4, 0, 1020};
        });
    }
    long asks(int station) const { return std::ranges::count(asked, station); }
};

} // namespace

// A station that leaves three reads running unanswered is asked again only once eight of its
// time-outs have passed since it last missed, so that it takes at most a ninth of the line and
// its time-outs no longer halve its neighbours' rate; the link log says so once, and once more
// when it answers again, after which it is asked every turn.
TEST(StationRests, ASilentStationIsAskedOnlyNowAndThenUntilItAnswersAgain)
{
    StationsLink f;
    f.muted = {3};
    f.plc.setWords(3, 0, 0, {31, 32, 33, 34});
    f.openAndPoll({{W, 0, 100, 3}});
    constexpr int kTicks = 3000;
    constexpr int kRest = 8 * 4;   // eight time-outs of 4 ticks
    f.ticks(kTicks);
    const long turns = f.asks(2);
    ASSERT_GT(turns, 300);
    EXPECT_NEAR(f.asks(4), turns, 1) << "the neighbours are asked every turn";
    EXPECT_LE(f.asks(3), 3 + kTicks / kRest + 1) << "of " << turns << " turns";
    EXPECT_GE(f.asks(3), 3 + kTicks / (kRest + 12)) << "still asked now and then";
    EXPECT_EQ(f.out.logLines.filter("Link1: station 3 does not answer").size(), 1) << f.out.logLines.join('\n').toStdString();

    f.muted.clear();
    const long before = f.asks(3);
    f.ticks(600);
    EXPECT_EQ(f.out.logLines.filter("Link1: station 3 answers again").size(), 1);
    const long later = f.asks(2) - turns;
    EXPECT_GE(f.asks(3) - before, later - kRest) << "asked every turn again once it answered";
    EXPECT_EQ(f.context.words.read(0, 1010), 31);
}
