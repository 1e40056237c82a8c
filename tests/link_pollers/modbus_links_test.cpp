// The link pollers on real Modbus lines against pymodbus: the panel as RTU, ASCII and TCP master,
// and as RTU slave to a pymodbus master.
#include "comm_server/link_pollers/com_link1.h"
#include "comm_server/link_pollers/polling_link.h"
#include "comm_server/server_core/link_writes.h"
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "tests/link_pollers/modbus_link_fixture.h"
#include "tests/plc_driver/modbus_peers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace merlo;
using namespace modbus_peers;
using namespace std::chrono_literals;
using namespace modbus_link;

namespace {

// A pymodbus device on one end of a pseudo-terminal pair, the link's COM1 on the other.
struct SerialDevice {
    PtyPair ptys;
    std::optional<MachineRoot> root;
    Child device;
    std::optional<QString> failure;

    SerialDevice(const char *framing, const QString &units)
    {
        if (!ptys.open()) {
            failure = QStringLiteral("socat made no pseudo-terminals");
            return;
        }
        root.emplace(ptys.a());
        const auto ready = device.start(QString::fromLatin1(kPython),
                                        {peerScript("modbus_device.py"), QString::fromLatin1(framing), ptys.b(), units});
        if (ready != QStringLiteral("ready"))
            failure = QStringLiteral("device did not start: ") + device.errors();
    }
};

class ModbusLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = missingPeer())
            GTEST_SKIP() << why->toStdString();
    }
};

TEST_F(ModbusLinks, RtuSchemeOfRegistersAndCoilsComesBackAndAWriteReachesTheDevice)
{
    SerialDevice peer("rtu", "1");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ASSERT_EQ(peer.device.ask("set hr 1 100 11 22 33"), "ok");
    ASSERT_EQ(peer.device.ask("set co 1 8 1 0 1"), "ok");
    ModbusLink link(outside::modbus::kRtuMaster, 1);
    ASSERT_TRUE(link.open({{W, 0, 100, 3}, {B, 0, 8, 3}}));
    EXPECT_TRUE(link.out.logLines.filter("Link1: Modbus RTU master on ").size() == 1) << link.out.logLines.join('\n').toStdString();

    ASSERT_TRUE(spinUntil([&] { return link.sent("W 0 3 100") && link.sent("B 0 3 8"); }, 5s));
    EXPECT_EQ(link.context.words.read(0, 101), 22);
    EXPECT_EQ(link.context.bits.read(0, 10), 1);
    EXPECT_EQ(link.context.bits.read(0, 9), 0);

    const uint16_t values[] = {501, 502};
    senderWRegister(link.context, 0, 200, values);
    senderBRegister(link.context, 0, 1, 20, 1);
    EXPECT_TRUE(spinUntil([&] { return peer.device.ask("get hr 1 200 2") == "values 501 502"; }, 5s));
    EXPECT_TRUE(spinUntil([&] { return peer.device.ask("get co 1 20 1") == "values 1"; }, 5s));
}

TEST_F(ModbusLinks, SilentDeviceGreysTheLampAndTheLinkRecoversByItself)
{
    SerialDevice peer("rtu", "1");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ModbusLink link(outside::modbus::kRtuMaster, 1);
    ASSERT_TRUE(link.open({{W, 0, 0, 2}}));
    ASSERT_TRUE(spinUntil([&] { return link.out.inversions > 0; }, 5s));
    EXPECT_EQ(link.out.lamp, LampColour::Green);

    ASSERT_EQ(peer.device.ask("mute 1"), "ok");
    ASSERT_TRUE(spinUntil([&] { return link.out.lamp == LampColour::Grey; }, 5s));

    ASSERT_EQ(peer.device.ask("set hr 1 0 77 78"), "ok");
    ASSERT_EQ(peer.device.ask("unmute 1"), "ok");
    EXPECT_TRUE(spinUntil([&] { return link.context.words.read(0, 1) == 78; }, 5s));
    EXPECT_EQ(link.out.lamp, LampColour::Green);
    EXPECT_TRUE(link.poller.link().isOpen());
}

// A write runs once at most. Its reply alone proves it ran, also one that comes late but within
// the wait; without it the outcome is unknown and it is not sent again (a command word that the
// PLC clears once it has acted reads back the same whether the write arrived or not): the link
// log says so and the device's value is read back and broadcast. A device too busy to take it
// has not carried it out: it is sent again, after longer and longer pauses, until it does.
TEST_F(ModbusLinks, AWriteRunsOnceAndAWriteOfUnknownOutcomeIsReadBackNotSentAgain)
{
    struct Case {
        const char *name;
        const char *fault;
        bool commandWord;            // the device clears the register once it has acted on it
        std::vector<uint16_t> writes;
        bool unknown;                // the link log says the outcome is unknown
        uint16_t holds;              // what the device holds in the end, and every screen shows
    };
    const Case cases[] = {
        {"reply lost", "fault lose 1", false, {77}, true, 77},
        {"reply lost, a command word", "fault lose 1", true, {1}, true, 0},
        {"reply 600 ms late, past the wait, a command word", "fault late 1 600", true, {1}, true, 0},
        {"reply 150 ms late, within the wait, a command word", "fault late 1 150", true, {1}, false, 0},
        {"every reply lost", "fault lose 100", false, {77}, true, 77},
        {"busy twice, then taken", "fault busy 2", false, {77}, false, 77},
        {"busy five times over about 4 s, then taken", "fault busy 5", false, {77}, false, 77},
        {"reply lost, a newer write follows", "fault lose 1", false, {77, 78}, true, 78},
    };
    constexpr int kAddress = 300;
    for (const Case &c : cases) {
        SerialDevice peer("rtu", "1");
        ASSERT_FALSE(peer.failure) << c.name << ": " << peer.failure->toStdString();
        if (c.commandWord) {
            ASSERT_EQ(peer.device.ask(QStringLiteral("selfclear 1 %1").arg(kAddress)), "ok") << c.name;
        }
        ModbusLink link(outside::modbus::kRtuMaster, 1);
        // The written register is not polled: only its read back shows what the device holds.
        ASSERT_TRUE(link.open({{W, 0, 100, 1}})) << c.name;
        const auto polls = [&] { return std::count(link.out.sent.begin(), link.out.sent.end(), std::string("W 0 1 100")); };
        ASSERT_TRUE(spinUntil([&] { return polls() > 0; }, 5s)) << c.name;
        ASSERT_EQ(peer.device.ask(c.fault), "ok") << c.name;
        // Each leaves the link's queue before the next comes: a newer write of the registers
        // still waiting there would take its place.
        for (uint16_t value : c.writes) {
            senderWRegister(link.context, 0, kAddress, std::vector<uint16_t>{value});
            ASSERT_TRUE(spinUntil([&] {
                const WriteQueue q = link.context.writeQueues.link(1).copy();
                return q.length <= q.position;
            }, 5s)) << c.name;
        }
        const auto history = [&] {
            return peer.device.ask(QStringLiteral("history 1 %1").arg(kAddress)).split(' ').mid(1);
        };
        const auto log = [&] { return link.out.logLines.join('\n').toStdString(); };
        ASSERT_TRUE(spinUntil([&] { return history().size() >= static_cast<int>(c.writes.size()); }, 15s))
            << c.name << ":\n" << log();
        const QString unknown = QStringLiteral("Link1: Register write to station 1 address %1: outcome unknown").arg(kAddress);
        if (c.unknown) {
            ASSERT_TRUE(spinUntil([&] { return !link.out.logLines.filter(unknown).isEmpty(); }, 10s)) << c.name << ":\n" << log();
        }
        // Long enough for every resend that would still come, and for the read back.
        const auto after = polls();
        ASSERT_TRUE(spinUntil([&] { return polls() >= after + 12; }, 10s)) << c.name;
        const QStringList ran = history();
        QStringList expected;
        for (uint16_t value : c.writes)
            expected << QString::number(value);
        EXPECT_EQ(ran, expected) << c.name << ": each write ran once\n" << log();
        EXPECT_EQ(link.out.logLines.filter(unknown).size(), c.unknown ? 1 : 0) << c.name << ":\n" << log();
        EXPECT_EQ(peer.device.ask(QStringLiteral("get hr 1 %1 1").arg(kAddress)), QStringLiteral("values %1").arg(c.holds))
            << c.name;
        if (c.unknown) {
            EXPECT_EQ(link.out.givenUp, std::vector<std::string>{"W 0 300 1 unknown"}) << c.name << ": every client hears it";
            EXPECT_TRUE(link.sent("W 0 1 300")) << c.name << ": the device's value is broadcast";
            EXPECT_EQ(link.context.words.read(0, kAddress), c.holds) << c.name;
        }
    }
}

// Over Modbus TCP the late reply carries the write's transaction number: within the wait it
// ends the write as done, past it the outcome is unknown; either way the command word ran once.
TEST_F(ModbusLinks, OverTcpAWriteRunsOnceWhenItsReplyIsLate)
{
    struct Case {
        const char *name;
        int lateMs;
        bool unknown;
    };
    const Case cases[] = {{"150 ms late, within the wait", 150, false}, {"600 ms late, past it", 600, true}};
    for (const Case &c : cases) {
        Child device;
        const auto ready = device.start(QString::fromLatin1(kPython), {peerScript("modbus_device.py"), "tcp", "1"});
        ASSERT_TRUE(ready && ready->startsWith("ready ")) << device.errors().toStdString();
        ASSERT_EQ(device.ask("selfclear 1 41"), "ok");
        ModbusLink link(outside::modbus::kTcpMaster, 1, ready->section(' ', 1).toInt());
        ASSERT_TRUE(link.open({{W, 0, 40, 1}})) << c.name;
        const auto polls = [&] { return std::count(link.out.sent.begin(), link.out.sent.end(), std::string("W 0 1 40")); };
        ASSERT_TRUE(spinUntil([&] { return polls() > 0; }, 5s)) << c.name;
        ASSERT_EQ(device.ask(QStringLiteral("fault late 1 %1").arg(c.lateMs)), "ok");
        senderWRegister(link.context, 0, 41, std::vector<uint16_t>{1});
        ASSERT_TRUE(spinUntil([&] { return device.ask("executed 1 41") == "count 1"; }, 10s)) << c.name;
        const auto after = polls();
        ASSERT_TRUE(spinUntil([&] { return polls() >= after + 12; }, 15s)) << c.name;
        EXPECT_EQ(device.ask("executed 1 41"), "count 1") << c.name;
        EXPECT_EQ(link.out.logLines.filter("address 41: outcome unknown").size(), c.unknown ? 1 : 0)
            << c.name << ":\n" << link.out.logLines.join('\n').toStdString();
    }
}

// A device that stays busy for longer than the resends' pauses together: the write is given up,
// after at least 10 s of tries, and the link log names the register and why. The register is
// not polled, so only its read back brings the image and every client's screen back to what the
// device holds.
TEST_F(ModbusLinks, AWriteRefusedAsBusyForGoodIsGivenUpAfterTenSecondsAndSaidSo)
{
    SerialDevice peer("rtu", "1");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ASSERT_EQ(peer.device.ask("set hr 1 300 5"), "ok");
    ModbusLink link(outside::modbus::kRtuMaster, 1);
    ASSERT_TRUE(link.open({{W, 0, 100, 1}}));
    ASSERT_TRUE(spinUntil([&] { return link.sent("W 0 1 100"); }, 5s));
    ASSERT_EQ(peer.device.ask("fault busy 1000"), "ok");
    QElapsedTimer clock;
    clock.start();
    senderWRegister(link.context, 0, 300, std::vector<uint16_t>{77});
    const QString givenUp = "Link1: Register write to station 1 address 300 still refused as busy after 6 resends: given up";
    ASSERT_TRUE(spinUntil([&] { return link.out.logLines.contains(givenUp); }, 30s)) << link.out.logLines.join('\n').toStdString();
    EXPECT_GE(clock.elapsed(), 10000) << "ms of tries before the write was given up";
    // A run of the same line is written once and then counted ("... 5 more").
    qsizetype told = 0;
    const QStringList &lines = link.out.logLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].endsWith("refused as busy: kept to send again"))
            continue;
        ++told;
        for (qsizetype j = i + 1; j < lines.size() && lines[j].startsWith("... ") && lines[j].endsWith(" more"); ++j)
            told += lines[j].split(' ')[1].toLongLong();
    }
    EXPECT_EQ(told, 6) << "the first try and five resends\n" << lines.join('\n').toStdString();
    EXPECT_EQ(peer.device.ask("executed 1 300"), "count 0");
    EXPECT_TRUE(spinUntil([&] { return link.sent("W 0 1 300"); }, 5s)) << "the device's value is broadcast";
    EXPECT_EQ(link.context.words.read(0, 300), 5);
    EXPECT_TRUE(link.sent("W 0 1 100")) << "the scheme goes on";
}

// The device of the link's line goes away and comes back (a USB adapter pulled and put back;
// here the pseudo-terminals closed and made again) while the link stays open: the link log says
// so both ways, a write kept for the device is given up when it goes and one made while it is
// away is never sent, and once it is back the line is polled again, without the link being
// opened again, and those writes' registers are read back and broadcast.
TEST_F(ModbusLinks, ASerialDeviceThatGoesAndComesBackIsPolledAgainWhileTheLinkStaysOpen)
{
    SerialDevice peer("rtu", "1");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ASSERT_EQ(peer.device.ask("set hr 1 0 11"), "ok");
    ModbusLink link(outside::modbus::kRtuMaster, 1);
    ASSERT_TRUE(link.open({{W, 0, 0, 1}}));
    const auto log = [&] { return link.out.logLines.join('\n').toStdString(); };
    const auto logged = [&](const char *line) { return link.out.logLines.contains(QString::fromLatin1(line)); };
    ASSERT_TRUE(spinUntil([&] { return link.context.words.read(0, 0) == 11; }, 5s));
    ASSERT_EQ(peer.device.ask("fault busy 1000"), "ok");
    senderWRegister(link.context, 0, 60, std::vector<uint16_t>{6});
    ASSERT_TRUE(spinUntil([&] { return logged("Link1: Register write to station 1 address 60 refused as busy: kept to send again"); }, 5s))
        << log();

    peer.device.stop();
    peer.ptys.pull();
    ASSERT_TRUE(spinUntil([&] { return logged("Link1: COM1: device went away"); }, 5s)) << log();
    EXPECT_TRUE(spinUntil([&] {
        return logged("Link1: Register write to station 1 address 60 kept for the device: given up, the device went away");
    }, 5s)) << log();
    senderWRegister(link.context, 0, 50, std::vector<uint16_t>{9});
    ASSERT_TRUE(spinUntil([&] {
        return logged("Link1: Register write to station 1 address 50 not sent: the line has no device; given up");
    }, 5s)) << log();
    EXPECT_EQ(link.out.lamp, LampColour::Grey);

    ASSERT_TRUE(peer.ptys.open());
    ASSERT_EQ(peer.device.start(QString::fromLatin1(kPython), {peerScript("modbus_device.py"), "rtu", peer.ptys.b(), "1"}),
              QStringLiteral("ready"))
        << peer.device.errors().toStdString();
    ASSERT_EQ(peer.device.ask("set hr 1 0 12"), "ok");
    ASSERT_EQ(peer.device.ask("set hr 1 50 3"), "ok");
    ASSERT_EQ(peer.device.ask("set hr 1 60 4"), "ok");
    ASSERT_TRUE(spinUntil([&] { return logged("Link1: COM1: device is back"); }, 10s)) << log();
    EXPECT_TRUE(spinUntil([&] { return link.context.words.read(0, 0) == 12; }, 5s)) << "polled again";
    EXPECT_TRUE(spinUntil([&] { return link.context.words.read(0, 50) == 3 && link.context.words.read(0, 60) == 4; }, 5s))
        << "what the device holds is read back and broadcast";
    EXPECT_TRUE(link.sent("W 0 1 50"));
    EXPECT_TRUE(link.sent("W 0 1 60"));
    EXPECT_TRUE(std::ranges::count(link.out.givenUp, std::string("W 0 50 1")) >= 1) << "every client hears of both";
    EXPECT_TRUE(std::ranges::count(link.out.givenUp, std::string("W 0 60 1")) >= 1);
    EXPECT_EQ(link.out.lamp, LampColour::Green);
    EXPECT_EQ(peer.device.ask("history 1 50"), "values") << "the write made while it was away never ran";
    EXPECT_EQ(peer.device.ask("history 1 60"), "values");
    EXPECT_EQ(link.out.logLines.filter("OpenPort").size(), 1) << "the link was not opened again";
    EXPECT_EQ(link.out.logLines.filter("COM1: device went away").size(), 1) << log();
}

TEST_F(ModbusLinks, StationThatNeverAnswersCostsItsTimeoutAndStallsNoOther)
{
    SerialDevice peer("rtu", "1,2");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ASSERT_EQ(peer.device.ask("set hr 1 0 5"), "ok");
    ASSERT_EQ(peer.device.ask("set hr 2 0 6"), "ok");
    ModbusLink link(outside::modbus::kRtuMaster, 1);
    StationList stations;
    stations.count = 2;
    stations.entries[0] = StationEntry{1, 1, 0, 1000};
    stations.entries[1] = StationEntry{2, 1, 0, 1002};
    link.context.stations.replace(stations);
    ASSERT_TRUE(link.open({{W, 0, 50, 1}}));

    // A turn asks every station and the scheme block. The silent station must cost its own 100 ms
    // and no more; a stall would cost the line's 500 ms wait for every read behind it. The turn is
    // timed first without it, so that a busy machine slowing the device weighs on both figures.
    const auto turns = [&] { return std::count(link.out.sent.begin(), link.out.sent.end(), "W 0 1 1002"); };
    const auto msPerTurn = [&]() -> std::optional<qint64> {
        // The turn under way may have begun with the stations before; it is not counted.
        const auto first = turns() + 1;
        if (!spinUntil([&] { return turns() >= first; }, 20s))
            return std::nullopt;
        QElapsedTimer clock;
        clock.start();
        if (!spinUntil([&] { return turns() >= first + 5; }, 30s))
            return std::nullopt;
        return clock.elapsed() / 5;
    };
    const auto alone = msPerTurn();
    ASSERT_TRUE(alone) << "the two devices answer";
    stations.count = 3;
    stations.entries[1] = StationEntry{9, 1, 0, 1001};   // no such device on the line
    stations.entries[2] = StationEntry{2, 1, 0, 1002};
    link.context.stations.replace(stations);
    const auto withSilent = msPerTurn();
    ASSERT_TRUE(withSilent) << "the devices behind the silent one still answer";
    EXPECT_LT(*withSilent - *alone, 350) << "ms the silent station adds to a turn of " << *alone << " ms";
    EXPECT_EQ(link.context.words.read(0, 1000), 5);
    EXPECT_EQ(link.context.words.read(0, 1002), 6);
    EXPECT_EQ(std::count(link.out.sent.begin(), link.out.sent.end(), "W 0 1 1001"), 0);
}

TEST_F(ModbusLinks, AsciiSchemeAndWriteOverOurOwnFraming)
{
    SerialDevice peer("ascii", "3");
    ASSERT_FALSE(peer.failure) << peer.failure->toStdString();
    ASSERT_EQ(peer.device.ask("set hr 3 10 4 5 6 7"), "ok");
    ASSERT_EQ(peer.device.ask("set co 3 0 0 1"), "ok");
    ModbusLink link(outside::modbus::kAsciiMaster, 3);
    ASSERT_TRUE(link.open({{W, 0, 10, 4}, {B, 0, 0, 2}}));
    EXPECT_EQ(link.out.logLines.filter("Link1: Modbus ASCII master on ").size(), 1);
    ASSERT_TRUE(spinUntil([&] { return link.sent("W 0 4 10") && link.sent("B 0 2 0"); }, 5s));
    EXPECT_EQ(link.context.words.read(0, 13), 7);
    EXPECT_EQ(link.context.bits.read(0, 1), 1);

    const uint16_t values[] = {9, 8, 7};
    senderWRegister(link.context, 0, 300, values);
    EXPECT_TRUE(spinUntil([&] { return peer.device.ask("get hr 3 300 3") == "values 9 8 7"; }, 5s));
}

TEST_F(ModbusLinks, TcpSchemeAndWriteOnTheReportedPort)
{
    Child device;
    const auto ready = device.start(QString::fromLatin1(kPython), {peerScript("modbus_device.py"), "tcp", "1"});
    ASSERT_TRUE(ready && ready->startsWith("ready ")) << device.errors().toStdString();
    const int port = ready->section(' ', 1).toInt();
    ASSERT_EQ(device.ask("set hr 1 40 1234 5678"), "ok");
    ModbusLink link(outside::modbus::kTcpMaster, 1, port);
    ASSERT_TRUE(link.open({{W, 0, 40, 2}}));
    EXPECT_EQ(link.out.logLines.filter(QStringLiteral("Link1: Modbus TCP master to 127.0.0.1:%1").arg(port)).size(), 1);
    ASSERT_TRUE(spinUntil([&] { return link.sent("W 0 2 40"); }, 5s));
    EXPECT_EQ(link.context.words.read(0, 41), 5678);

    const uint16_t value[] = {4321};
    senderWRegister(link.context, 0, 41, value);
    EXPECT_TRUE(spinUntil([&] { return device.ask("get hr 1 41 1") == "values 4321"; }, 5s));
}

TEST_F(ModbusLinks, AsSlaveAMastersRequestsAreAnsweredFromTheServerImage)
{
    PtyPair ptys;
    ASSERT_TRUE(ptys.open());
    MachineRoot root(ptys.a());
    ModbusLink link(outside::modbus::kRtuSlaveAsked, 5);
    const uint16_t words[] = {100, 200, 300};
    link.context.words.writeBlock(0, 10, words);
    link.context.words.write(2, 4, 44);
    link.context.bits.write(0, 3, 1);
    ASSERT_TRUE(link.open({}));
    EXPECT_EQ(link.out.logLines.filter("Link1: Modbus RTU slave on ").size(), 1);

    Child master;
    ASSERT_EQ(master.start(QString::fromLatin1(kPython), {peerScript("modbus_master.py"), ptys.b()}), "ready")
        << master.errors().toStdString();
    // The poller answers in the event loop, so the master's requests are asked without blocking it.
    const auto ask = [&](const QString &command) {
        master.process().write((command + '\n').toUtf8());
        std::optional<QString> line;
        spinUntil([&] {
            if (master.process().canReadLine() || master.process().waitForReadyRead(1))
                line = QString::fromUtf8(master.process().readLine()).trimmed();
            return line.has_value() && !line->isEmpty();
        }, 10s);
        return line.value_or("no answer");
    };
    EXPECT_EQ(ask("rhr 5 10 3"), "values 100 200 300");
    EXPECT_EQ(ask("rir 5 4 1"), "values 44");
    EXPECT_EQ(ask("rco 5 2 3"), "values 0 1 0");
    EXPECT_EQ(ask("whr 5 20 7 8"), "ok");
    EXPECT_TRUE(spinUntil([&] { return link.context.words.read(0, 21) == 8; }, 5s));
    EXPECT_TRUE(link.sent("W 0 2 20"));
    EXPECT_EQ(ask("wco 5 6 1"), "ok");
    EXPECT_TRUE(spinUntil([&] { return link.context.bits.read(0, 6) == 1; }, 5s));
    EXPECT_TRUE(ask("rhr 5 0 53").startsWith("error")) << "more than an answer holds";
    // Three registers announced, the bytes of one given: refused, nothing written.
    EXPECT_EQ(ask("raw 05 10 0028 0003 02 0007"), "reply 059003");
    EXPECT_EQ(link.context.words.read(0, 40), 0);
    EXPECT_FALSE(link.sent("W 0 3 40"));
}

} // namespace
