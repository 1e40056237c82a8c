// A Modbus reply fills only the block of its own request: three stations on one RTU line (or one
// TCP server), one of them misbehaving, and every block broadcast checked for values that belong
// to another block, another station, or nobody.
#include "tests/link_pollers/modbus_link_fixture.h"

#include <gtest/gtest.h>

using namespace modbus_link;

namespace {

constexpr int kLinkStation = 2;   // the scheme's block is read from station 2
constexpr int kSchemeAddress = 500;
constexpr int kBlock = 10;
constexpr int kTurns = 12;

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
    {"every reply of station 1 twice", "duplicate", 0, true},
    {"an older reply of station 1 right behind each", "stale", 0, true},
    {"station 1 answers with station 2's number", "wrongunit", 0, false},
    {"station 1 answers another function", "wrongfunction", 0, false},
    {"station 1 answers a register short", "short", 0, false},
    {"line noise that looks like a long frame before each reply", "noise", 0, true},
};

void runCase(const Case &c, bool tcp)
{
    const std::string name = std::string(tcp ? "TCP: " : "RTU: ") + c.name;
    Hostile peer(tcp, QString::fromLatin1(c.mode), c.ms);
    ASSERT_FALSE(peer.failure) << name << ": " << peer.failure->toStdString();
    ModbusLink link(tcp ? outside::modbus::kTcpMaster : outside::modbus::kRtuMaster, kLinkStation, peer.tcpPort);
    ForeignCount foreign;
    link.out.watchWords = [&](int area, int count, int address) { foreign.check(link.context, area, count, address); };
    StationList stations;
    stations.count = static_cast<int>(std::size(kBlocks));
    for (std::size_t i = 0; i < std::size(kBlocks); ++i)
        stations.entries[i] = StationEntry{static_cast<uint8_t>(kBlocks[i].station), kBlock,
                                           static_cast<uint16_t>(kBlocks[i].source),
                                           static_cast<uint16_t>(kBlocks[i].destination)};
    link.context.stations.replace(stations);
    ASSERT_TRUE(link.open({{W, 0, kSchemeAddress, 1}})) << name;

    const auto shown = [&](int destination) {
        return std::count(link.out.sent.begin(), link.out.sent.end(), "W 0 10 " + std::to_string(destination));
    };
    ASSERT_TRUE(spinUntil([&] { return shown(3000) >= kTurns; }, 60s))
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

} // namespace
