// A Modbus reply fills only the block of its own request: three stations on one RTU line (or one
// TCP server), one of them misbehaving, and every block broadcast checked for values that belong
// to another block, another station, or nobody.
#include "comm_server/server_core/link_writes.h"
#include "tests/link_pollers/modbus_link_fixture.h"

#include <gtest/gtest.h>

using namespace modbus_link;

namespace {

constexpr int kLinkStation = 2;   // the scheme's block is read from station 2
constexpr int kSchemeAddress = 500;
constexpr int kBlock = 10;
constexpr int kTurns = 12;
constexpr int kLateAsks = 10;

struct Block {
    int station;
    int source;
    int destination;
};
// Two blocks of the same length from station 1, so that one's reply would fit the other.
const Block kBlocks[] = {{1, 0, 1000}, {1, 20, 1020}, {2, 0, 2000}, {3, 0, 3000}};

// What the hostile peer holds: holding register a of station s is s*1000 + a.
uint16_t held(int station, int address)
{
    return static_cast<uint16_t>(station * 1000 + address);
}

// Counts the values of a block that are neither 0 (never read) nor the station's own.
struct ForeignCount {
    int values = 0;
    std::vector<std::string> seen;

    void check(const ServerContext &context, int area, int count, int address)
    {
        for (int i = 0; i < count; ++i) {
            const int at = address + i;
            const uint16_t value = context.words.read(area, at);
            std::optional<uint16_t> expected;
            if (at == kSchemeAddress)
                expected = held(kLinkStation, kSchemeAddress);
            for (const Block &b : kBlocks) {
                if (at >= b.destination && at < b.destination + kBlock)
                    expected = held(b.station, b.source + at - b.destination);
            }
            if (expected && value != *expected && value != 0) {
                ++values;
                if (seen.size() < 5)
                    seen.push_back(std::to_string(at) + "=" + std::to_string(value));
            }
        }
    }
};

struct Hostile {
    Child device;
    std::optional<PtyPair> ptys;
    std::optional<MachineRoot> root;
    int tcpPort = 0;
    std::optional<QString> failure;

    Hostile(bool tcp, const QString &mode, int ms)
    {
        const QStringList tail{QStringLiteral("1,2,3"), QStringLiteral("1"), mode, QString::number(ms)};
        if (tcp) {
            const auto ready = device.start(QString::fromLatin1(kPython),
                                            QStringList{peerScript("hostile_device.py"), QStringLiteral("tcp")} + tail);
            if (!ready || !ready->startsWith(QStringLiteral("ready ")))
                failure = QStringLiteral("device did not start: ") + device.errors();
            else
                tcpPort = ready->section(' ', 1).toInt();
            return;
        }
        ptys.emplace();
        if (!ptys->open()) {
            failure = QStringLiteral("socat made no pseudo-terminals");
            return;
        }
        root.emplace(ptys->a());
        const auto ready = device.start(QString::fromLatin1(kPython),
                                        QStringList{peerScript("hostile_device.py"), QStringLiteral("rtu"), ptys->b()} + tail);
        if (ready != QStringLiteral("ready"))
            failure = QStringLiteral("device did not start: ") + device.errors();
    }

    int asked(int station) { return device.ask(QStringLiteral("asked %1").arg(station)).section(' ', 1).toInt(); }
};

struct Case {
    const char *name;
    const char *mode;
    int ms;
    bool badStationShown;   // its values still reach the image, being right
};

const Case kCases[] = {
    {"every reply of station 1 past its time-out", "late", 150, false},
    {"every reply of station 1 600 ms late, past its time-out and as long again", "late", 600, false},
    {"every reply of station 1 twice", "duplicate", 0, true},
    {"an older reply of station 1 right behind each", "stale", 0, true},
    {"station 1 answers with station 2's number", "wrongunit", 0, false},
    {"station 1 answers another function", "wrongfunction", 0, false},
    {"station 1 answers a register short", "short", 0, false},
    {"line noise that looks like a long frame before each reply", "noise", 0, true},
};

// The station read list of the blocks.
StationList blockStations()
{
    StationList stations;
    stations.count = static_cast<int>(std::size(kBlocks));
    for (std::size_t i = 0; i < std::size(kBlocks); ++i)
        stations.entries[i] = StationEntry{static_cast<uint8_t>(kBlocks[i].station), kBlock,
                                           static_cast<uint16_t>(kBlocks[i].source),
                                           static_cast<uint16_t>(kBlocks[i].destination)};
    return stations;
}

void runCase(const Case &c, bool tcp)
{
    const std::string name = std::string(tcp ? "TCP: " : "RTU: ") + c.name;
    Hostile peer(tcp, QString::fromLatin1(c.mode), c.ms);
    ASSERT_FALSE(peer.failure) << name << ": " << peer.failure->toStdString();
    ModbusLink link(tcp ? outside::modbus::kTcpMaster : outside::modbus::kRtuMaster, kLinkStation, peer.tcpPort);
    ForeignCount foreign;
    link.out.watchWords = [&](int area, int count, int address) { foreign.check(link.context, area, count, address); };
    link.context.stations.replace(blockStations());
    ASSERT_TRUE(link.open({{W, 0, kSchemeAddress, 1}})) << name;

    const auto shown = [&](int destination) {
        return std::count(link.out.sent.begin(), link.out.sent.end(), "W 0 10 " + std::to_string(destination));
    };
    // A late station rests after a few turns: it is asked on until it has had a few reads after
    // its time-outs, each of which a late reply of the read before could be taken for.
    const bool late = !tcp && std::string(c.mode) == "late";
    ASSERT_TRUE(spinUntil([&] { return shown(3000) >= kTurns && (!late || peer.asked(1) >= kLateAsks); }, 60s))
        << name << ": station 3 shown " << shown(3000) << " times\n" << link.out.logLines.join('\n').toStdString();
    link.poller.comLinkClose();

    EXPECT_EQ(foreign.values, 0) << name << ": foreign values, first " << testing::PrintToString(foreign.seen);
    // A healthy station loses no reply to what the misbehaving one sends: every request it was
    // asked was shown, but for one that may have been under way when the link closed and a few
    // that a loaded machine may take past the time-out (a station that lost its replies to the
    // other's frames lost most of them).
    const auto schemeShown = std::count(link.out.sent.begin(), link.out.sent.end(), "W 0 1 " + std::to_string(kSchemeAddress));
    const auto mostOf = [](int asked) { return asked - 1 - asked / 10; };
    EXPECT_GE(shown(2000) + schemeShown, mostOf(peer.asked(2))) << name << ": station 2";
    EXPECT_GE(shown(3000), mostOf(peer.asked(3))) << name << ": station 3";
    if (c.badStationShown) {
        EXPECT_GE(shown(1000), kTurns - 2) << name << ": the right reply behind the wrong one is still taken";
        EXPECT_EQ(link.context.words.read(0, 1025), held(1, 25)) << name;
    } else if (std::string(c.mode) != "late") {
        EXPECT_EQ(shown(1000) + shown(1020), 0) << name;
    }
}

class ReplyMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = missingPeer())
            GTEST_SKIP() << why->toStdString();
    }
};

TEST_F(ReplyMatching, OnAnRtuLineNoBlockShowsAnotherBlocksValues)
{
    for (const Case &c : kCases)
        runCase(c, false);
}

TEST_F(ReplyMatching, OverModbusTcpNoBlockShowsAnotherUnitsOrAnOlderTransactionsValues)
{
    for (const Case &c : kCases)
        runCase(c, true);
}

// A station whose replies go wrong rests after a few turns: it is asked only once every few turns
// of the station list until it answers again, so that its time-outs do not take its neighbours'
// turns. Counted at the device, which sees every request, the probes before a read included.
TEST_F(ReplyMatching, OnAnRtuLineAStationWhoseRepliesGoWrongIsAskedOnlyNowAndThen)
{
    const Case cases[] = {
        {"every reply 600 ms late", "late", 600, false},
        {"replies with another station's number", "wrongunit", 0, false},
        {"replies of another function", "wrongfunction", 0, false},
        {"replies a register short", "short", 0, false},
        {"replies with a bad check", "badcrc", 0, false},
    };
    constexpr int kTurnsSeen = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hostile peer(false, QString::fromLatin1(c.mode), c.ms);
        ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
        ModbusLink link(outside::modbus::kRtuMaster, kLinkStation);
        link.context.stations.replace(blockStations());
        ASSERT_TRUE(link.open({{W, 0, kSchemeAddress, 1}}));
        const auto shown = [&] { return std::count(link.out.sent.begin(), link.out.sent.end(), std::string("W 0 10 3000")); };
        ASSERT_TRUE(spinUntil([&] { return shown() >= kTurnsSeen; }, 60s)) << shown();
        link.poller.comLinkClose();
        // Two reads a turn while it answered wrong, fewer than one in four once it rests.
        EXPECT_LE(peer.asked(1), kTurnsSeen / 4) << "of " << peer.asked(3) << " turns\n"
                                                  << link.out.logLines.join('\n').toStdString();
        EXPECT_GE(peer.asked(3), kTurnsSeen);
        EXPECT_EQ(link.out.logLines.filter("Link1: station 1 does not answer").size(), 1);
    }
}

// A write to a station whose replies go wrong, or to its healthy neighbour, runs once: a reply
// that does not prove it ends it as of unknown outcome, never as a write to send again.
TEST_F(ReplyMatching, OnAnRtuLineAWriteRunsOnceWhateverTheRepliesOfItsStationOrItsNeighbour)
{
    struct WriteCase {
        const char *name;
        const char *mode;
        int ms;
        int written;    // the station written, the link's own
        bool unknown;   // no reply proves it
    };
    const WriteCase cases[] = {
        {"its reply 150 ms late, within the wait", "late", 150, 1, false},
        {"its reply 600 ms late", "late", 600, 1, true},
        {"its reply with another station's number", "wrongunit", 0, 1, true},
        {"its reply of another function", "wrongfunction", 0, 1, true},
        {"its reply with a bad check", "badcrc", 0, 1, true},
        {"a neighbour's replies 600 ms late", "late", 600, 2, false},
    };
    constexpr int kAddress = 400;
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        Hostile peer(false, QString::fromLatin1(c.mode), c.ms);
        ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
        ModbusLink link(outside::modbus::kRtuMaster, c.written);
        StationList stations;
        stations.count = 3;
        for (int i = 0; i < 3; ++i)
            stations.entries[static_cast<std::size_t>(i)] =
                StationEntry{static_cast<uint8_t>(i + 1), kBlock, 0, static_cast<uint16_t>(1000 * (i + 1))};
        link.context.stations.replace(stations);
        ASSERT_TRUE(link.open({{W, 0, kSchemeAddress, 1}}));
        const auto turns = [&] { return std::count(link.out.sent.begin(), link.out.sent.end(), std::string("W 0 10 3000")); };
        ASSERT_TRUE(spinUntil([&] { return turns() >= 2; }, 20s));
        senderWRegister(link.context, 0, kAddress, std::vector<uint16_t>{7});
        const auto executed = [&] {
            return peer.device.ask(QStringLiteral("executed %1 %2").arg(c.written).arg(kAddress)).section(' ', 1).toInt();
        };
        ASSERT_TRUE(spinUntil([&] { return executed() >= 1; }, 20s));
        const auto after = turns();
        ASSERT_TRUE(spinUntil([&] { return turns() >= after + 6; }, 60s));
        EXPECT_EQ(executed(), 1) << link.out.logLines.join('\n').toStdString();
        EXPECT_EQ(link.out.logLines.filter(QStringLiteral("address %1: outcome unknown").arg(kAddress)).size(), c.unknown ? 1 : 0)
            << link.out.logLines.join('\n').toStdString();
    }
}

} // namespace
