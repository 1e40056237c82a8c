// The real links' backends without a peer: why a port does not open, the TCP setting, and the
// worker that keeps the poller's calls from waiting on the line.
#include "outside/plc_driver/modbus/line_presence.h"
#include "outside/plc_driver/modbus/modbus_ascii.h"
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "outside/plc_driver/modbus/modbus_master.h"
#include "outside/plc_driver/modbus/modbus_replies.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"
#include "tests/plc_driver/modbus_peers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace outside;
using namespace outside::modbus;
using namespace std::chrono_literals;

namespace {

constexpr int kBaud115200 = 12;

struct Driver {
    SimulatedPlc simulated;
    PlcDriver driver;
    explicit Driver(std::expected<TcpTarget, std::string> tcp = TcpTarget{})
        : driver(modbusPlcFactory(ModbusSetup{[tcp](int) { return tcp; },
                                              [this](int, const LinkSettings &s) { return simulated.open(s); }}))
    {
        driver.init(nullptr, nullptr);
    }
    int open(int protocol) { return driver.link(1).linkInitialize(protocol, kBaud115200, 0, 0, 3, 0); }
    std::string note() { return driver.link(1).openNote(); }
};

TEST(ModbusOpening, APortThatCannotOpenSaysWhyWithTheDevicePath)
{
    QTemporaryDir files;
    const QString plainFile = files.filePath("plain");
    QFile(plainFile).open(QIODevice::WriteOnly);
    struct Case {
        const char *name;
        QString target;   // what COM1 links to; empty: no link at all
        int protocol;
        std::string expected;
    };
    const Case cases[] = {
        {"link to a missing device", files.filePath("ttyGone"), kRtuMaster, "the device is missing"},
        {"ASCII on a missing device", files.filePath("ttyGone"), kAsciiMaster, "the device is missing"},
        {"slave on a missing device", files.filePath("ttyGone"), kRtuSlaveAsked, "the device is missing"},
        {"ASCII on a file that is no serial line", plainFile, kAsciiMaster, "not a serial line"},
    };
    for (const Case &c : cases) {
        modbus_peers::MachineRoot root(c.target);
        Driver d;
        EXPECT_EQ(d.open(c.protocol), 0) << c.name;
        EXPECT_NE(d.note().find(c.expected), std::string::npos) << c.name << ": " << d.note();
        EXPECT_NE(d.note().find(c.target.toStdString()), std::string::npos) << c.name << ": " << d.note();
    }
}

TEST(ModbusOpening, NoPermissionNamesTheGroupThatOwnsTheDevice)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may open any device";
    QTemporaryDir files;
    const QString device = files.filePath("ttyLocked");
    QFile(device).open(QIODevice::WriteOnly);
    QFile::setPermissions(device, QFileDevice::Permissions());
    modbus_peers::MachineRoot root(device);
    Driver d;
    EXPECT_EQ(d.open(kRtuMaster), 0);
    EXPECT_NE(d.note().find("no permission; the user must be in the group"), std::string::npos) << d.note();
    EXPECT_NE(d.note().find(device.toStdString()), std::string::npos) << d.note();
}

TEST(ModbusOpening, UnlinkedPortsAndOtherProtocolsRunOnTheSimulatedPlc)
{
    modbus_peers::MachineRoot root;
    Driver d;
    ASSERT_EQ(d.open(kRtuMaster), 1);
    EXPECT_EQ(d.note(), "simulated PLC (COM1 has no device linked at " + root.linkPath(1).toStdString() + ")");
    ASSERT_EQ(d.open(1), 1);
    EXPECT_EQ(d.note(), "simulated PLC");
    EXPECT_TRUE(d.simulated.isOpen());
}

TEST(ModbusOpening, TcpTargetComesFromTheSetting)
{
    struct Case {
        const char *text;
        std::optional<std::pair<std::string, int>> target;
    };
    const Case cases[] = {
        {"", std::pair<std::string, int>{"127.0.0.1", 502}},
        {"192.168.0.7:1502", std::pair<std::string, int>{"192.168.0.7", 1502}},
        {"plc.local:502", std::pair<std::string, int>{"plc.local", 502}},
        {"::1:502", std::pair<std::string, int>{"::1", 502}},
        {"127.0.0.1", std::nullopt},
        {":502", std::nullopt},
        {"host:0", std::nullopt},
        {"host:70000", std::nullopt},
        {"host:50x", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto parsed = parseTcpTarget(c.text);
        ASSERT_EQ(parsed.has_value(), c.target.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.target->first) << c.text;
            EXPECT_EQ(parsed->port, c.target->second) << c.text;
        }
    }
    Driver bad(std::unexpected(std::string("\"x\" is not host:port")));
    EXPECT_EQ(bad.open(kTcpMaster), 0);
    EXPECT_EQ(bad.note(), "\"x\" is not host:port");
    // Opening does not wait for the server: it is reached at the first request, and again after
    // every failure.
    Driver good(TcpTarget{"127.0.0.1", 1});
    EXPECT_EQ(good.open(kTcpMaster), 1);
    EXPECT_EQ(good.note(), "Modbus TCP master to 127.0.0.1:1");
}

// A line whose first read waits until the test lets it go.
struct HeldLine : ModbusTransport {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    int reads = 0;
    std::vector<std::string> calls;

    void setTimeout(std::chrono::milliseconds) override {}
    std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) override
    {
        std::unique_lock lock(mutex);
        calls.push_back("read " + std::to_string(station) + " " + std::to_string(function) + " " + std::to_string(address));
        changed.notify_all();
        if (++reads == 1)
            changed.wait(lock, [this] { return !held; });
        changed.notify_all();
        return std::vector<uint16_t>(static_cast<std::size_t>(count), static_cast<uint16_t>(address));
    }
    std::optional<std::vector<uint8_t>> readBits(int, uint8_t, int, int count) override
    {
        return std::vector<uint8_t>(static_cast<std::size_t>(count), 1);
    }
    bool writeRegisters(int station, int address, std::span<const uint16_t>) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("write " + std::to_string(station) + " " + std::to_string(address));
        changed.notify_all();
        return true;
    }
    bool writeCoil(int, int, bool) override { return true; }

    void release()
    {
        std::lock_guard lock(mutex);
        held = false;
        changed.notify_all();
    }
    bool waitFor(std::size_t n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return calls.size() >= n; });
    }
};

bool takeWithin(PlcBackend &backend, std::span<uint16_t> into)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!backend.takeWords(into)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ModbusMaster, OnlyTheNewestReadIsAnsweredAndWritesGoFirst)
{
    auto line = std::make_unique<HeldLine>();
    HeldLine &held = *line;
    ModbusMasterBackend backend(std::move(line), "test line");
    backend.setStation(4);
    backend.requestWords(10, 2, 3);
    ASSERT_TRUE(held.waitFor(1));   // the first read is on the line and held there
    backend.requestWords(20, 2, 3);   // the poller gave the first up
    backend.requestWords(30, 2, 4);   // ... and the second before it went out
    const uint16_t data[] = {1};
    backend.setStation(5);
    EXPECT_TRUE(backend.writeWords(data, 99, 16));
    held.release();
    std::array<uint16_t, 2> got{};
    ASSERT_TRUE(takeWithin(backend, got));
    EXPECT_EQ(got[0], 30) << "the reply of a read given up is dropped";
    EXPECT_EQ(held.calls, (std::vector<std::string>{"read 4 3 10", "write 5 99", "read 4 4 30"}));
    EXPECT_FALSE(backend.takeWords(got)) << "a reply is taken once";
}

// Writes that keep coming go ahead of the poller's read two at a time at most, so that the polls,
// and the broadcasts of what they read, go on beside them; what the read shows of registers still
// waiting to be written is their new value, not the one they replace.
TEST(ModbusMaster, ReadsGetTheirTurnBetweenWritesAndShowWhatWaitsToBeWritten)
{
    auto line = std::make_unique<HeldLine>();
    HeldLine &held = *line;
    ModbusMasterBackend backend(std::move(line), "test line");
    backend.setStation(4);
    backend.requestWords(10, 2, 3);
    ASSERT_TRUE(held.waitFor(1));   // held on the line while the writes pile up
    for (uint16_t i = 0; i < 6; ++i) {
        const uint16_t data[] = {static_cast<uint16_t>(500 + i)};
        EXPECT_TRUE(backend.writeWords(data, 30 + i, 16));
    }
    backend.requestWords(30, 6, 3);
    held.release();
    std::array<uint16_t, 6> got{};
    ASSERT_TRUE(takeWithin(backend, got));
    ASSERT_TRUE(held.waitFor(8));
    EXPECT_EQ(held.calls, (std::vector<std::string>{"read 4 3 10", "write 4 30", "write 4 31", "read 4 3 30",
                                                    "write 4 32", "write 4 33", "write 4 34", "write 4 35"}));
    EXPECT_EQ(got, (std::array<uint16_t, 6>{30, 30, 502, 503, 504, 505}))
        << "two written before the read, four still waiting for the line";
}

TEST(ModbusMaster, CodesWithoutAModbusFunctionSendNothing)
{
    auto line = std::make_unique<HeldLine>();
    HeldLine &held = *line;
    held.release();
    ModbusMasterBackend backend(std::move(line), "test line");
    const uint16_t data[] = {1};
    EXPECT_FALSE(backend.writeWords(data, 0, 102)) << "word area 2 has no Modbus write";
    EXPECT_FALSE(backend.writeBit(1, 0, 108));
    backend.requestWords(0, 1, 101);   // word area 3
    backend.requestWords(0, 126, 3);   // more than a reply carries
    EXPECT_TRUE(backend.writeWords(data, 7, 16));
    ASSERT_TRUE(held.waitFor(1));
    std::array<uint16_t, 1> got{};
    EXPECT_FALSE(backend.takeWords(got));
    EXPECT_EQ(held.calls, std::vector<std::string>{"write 0 7"});
}

// A serial line whose device goes away while a reply is awaited (a USB adapter pulled; here the
// far end of a pseudo-terminal closed): the read ends, and so does every request after it, so
// that the link's close, which waits for its worker, returns. A read that spun on the dead line
// held Merlo_Server's close and with it the port a new server needs.
TEST(SerialLine, ARequestWhoseLineHangsUpEndsAndSoDoTheNext)
{
    using Transport = std::function<std::unique_ptr<ModbusTransport>(int)>;
    const std::pair<const char *, Transport> framings[] = {{"RTU", [](int fd) { return rtuTransport(fd); }},
                                                           {"ASCII", [](int fd) { return asciiTransport(fd); }}};
    for (const auto &[name, make] : framings) {
        SCOPED_TRACE(name);
        int device = -1;
        int line = -1;
        ASSERT_EQ(::openpty(&device, &line, nullptr, nullptr, nullptr), 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(line, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(line, TCSANOW, &raw), 0);
        // As the link opens its port.
        ASSERT_EQ(::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) | O_NONBLOCK), 0);
        std::unique_ptr<ModbusTransport> transport = make(line);
        transport->setTimeout(2000ms);
        // The device takes the request in, then goes away without an answer.
        std::thread pulled([device] {
            std::array<char, 64> request{};
            ::read(device, request.data(), request.size());
            ::close(device);
        });
        // A spin on the dead line never returns: the test ends with a word instead of at its time-out.
        std::atomic<bool> returned{false};
        std::thread guard([&returned] {
            for (int i = 0; i < 600 && !returned; ++i)
                std::this_thread::sleep_for(100ms);
            if (!returned) {
                std::fputs("a request on a line that hung up never returned\n", stderr);
                std::abort();
            }
        });
        EXPECT_FALSE(transport->readRegisters(1, kReadHoldingRegisters, 0, 4).has_value());
        EXPECT_FALSE(transport->lastFailureAnswered());
        pulled.join();
        EXPECT_FALSE(transport->writeRegisters(1, 0, std::vector<uint16_t>{7}));
        EXPECT_FALSE(transport->lastRequestSent()) << "nothing goes out on a line without its device";
        EXPECT_FALSE(transport->readRegisters(1, kReadHoldingRegisters, 0, 4).has_value());
        returned = true;
        guard.join();
        const auto news = transport->takeDeviceNews();
        ASSERT_EQ(news.size(), 1u) << "said once";
        EXPECT_FALSE(news[0].back);
        EXPECT_EQ(news[0].line, "The serial line: device went away");
    }
}

// The pauses between tries of a line whose device is gone double from 1 s to 30 s, and begin
// at 1 s again once the device was back and went again.
TEST(LinePresence, TriesAgainAfterPausesThatDoubleUpToThirtySeconds)
{
    LinePresence presence;
    auto now = LinePresence::Clock::time_point{} + 1h;
    EXPECT_FALSE(presence.dueToTry(now)) << "open";
    EXPECT_TRUE(presence.wentAway(now));
    EXPECT_FALSE(presence.wentAway(now)) << "said once";
    const auto run = [&](std::vector<std::chrono::seconds> pauses) {
        for (const auto pause : pauses) {
            EXPECT_FALSE(presence.dueToTry(now + pause - 1ms)) << pause.count() << " s";
            EXPECT_TRUE(presence.dueToTry(now + pause)) << pause.count() << " s";
            now += pause;
            presence.tryFailed(now);
        }
    };
    run({1s, 2s, 4s, 8s, 16s, 30s, 30s});
    presence.back();
    EXPECT_EQ(presence.state(), LinePresence::State::Open);
    EXPECT_FALSE(presence.dueToTry(now + 1h));
    EXPECT_TRUE(presence.wentAway(now));
    run({1s, 2s});
}

namespace {

// A pseudo-terminal as the link opens its port: the device's end and the line's.
std::pair<int, int> rawPty()
{
    int device = -1;
    int line = -1;
    if (::openpty(&device, &line, nullptr, nullptr, nullptr) != 0)
        return {-1, -1};
    termios raw{};
    ::tcgetattr(line, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(line, TCSANOW, &raw);
    ::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) | O_NONBLOCK);
    return {device, line};
}

} // namespace

// A device that goes away and comes back (an adapter pulled and put back): the line is opened
// again on its own after the first pause, says so once each way, and answers as before.
TEST(SerialLine, ALineWhoseDeviceComesBackIsOpenedAgainAndAnswers)
{
    const auto [device, line] = rawPty();
    ASSERT_GE(line, 0);
    std::mutex mutex;
    int putBack = -1;
    int opened = 0;
    SerialOpener opener{"COM1", [&]() -> std::expected<int, std::string> {
                            std::lock_guard lock(mutex);
                            ++opened;
                            if (putBack < 0)
                                return std::unexpected(std::string("missing"));
                            return std::exchange(putBack, -1);
                        }};
    std::unique_ptr<ModbusTransport> transport = rtuTransport(line, opener);
    transport->setTimeout(200ms);
    ::close(device);
    EXPECT_FALSE(transport->readRegisters(1, kReadHoldingRegisters, 0, 1).has_value());
    auto news = transport->takeDeviceNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].line, "COM1: device went away");
    // Asked again and again within the first pause, the line is not opened.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(transport->readRegisters(1, kReadHoldingRegisters, 0, 1).has_value());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(opened, 0) << "tries within the first second";
    }

    const auto [device2, line2] = rawPty();
    ASSERT_GE(line2, 0);
    {
        std::lock_guard lock(mutex);
        putBack = line2;
    }
    std::thread answers([device2 = device2] {
        std::array<uint8_t, 8> request{};
        std::size_t got = 0;
        while (got < request.size()) {
            const ssize_t n = ::read(device2, request.data() + got, request.size() - got);
            if (n <= 0)
                return;
            got += static_cast<std::size_t>(n);
        }
        const uint8_t pdu[] = {kReadHoldingRegisters, 2, 0, 42};
        const auto reply = rtuFrame(1, pdu);
        [[maybe_unused]] const auto written = ::write(device2, reply.data(), reply.size());
    });
    std::optional<std::vector<uint16_t>> values;
    for (int i = 0; i < 300 && !values; ++i) {
        values = transport->readRegisters(1, kReadHoldingRegisters, 0, 1);
        if (!values)
            std::this_thread::sleep_for(10ms);
    }
    answers.join();
    ASSERT_TRUE(values) << "answered once the line is back";
    EXPECT_EQ(*values, std::vector<uint16_t>{42});
    news = transport->takeDeviceNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_TRUE(news[0].back);
    EXPECT_EQ(news[0].line, "COM1: device is back");
    ::close(device2);
}

// A read reply on a serial line carries nothing of its request but its length: a reply that
// comes after its read's time-out, and after as long again, must not be taken for the answer to
// the station's next read of the same length. Here the device answers the first read 250 ms late
// under a 100 ms time-out, then everything at once.
TEST(SerialLine, ALateReplyIsNeverTakenForTheNextReadOfTheSameLength)
{
    const auto [device, line] = rawPty();
    ASSERT_GE(line, 0);
    std::unique_ptr<ModbusTransport> transport = rtuTransport(line);
    transport->setTimeout(100ms);
    std::atomic<bool> stop{false};
    // Register a of the device holds 1000 + a, so a block shows where its values came from.
    std::thread answers([device = device, &stop] {
        std::vector<uint8_t> pending;
        bool first = true;
        while (!stop) {
            pollfd p{device, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            std::array<uint8_t, 256> chunk{};
            const ssize_t n = ::read(device, chunk.data(), chunk.size());
            if (n <= 0)
                return;
            pending.insert(pending.end(), chunk.begin(), chunk.begin() + n);
            while (pending.size() >= 8) {
                const int address = (pending[2] << 8) | pending[3];
                const int count = (pending[4] << 8) | pending[5];
                pending.erase(pending.begin(), pending.begin() + 8);
                if (std::exchange(first, false))
                    std::this_thread::sleep_for(250ms);
                std::vector<uint8_t> pdu{kReadHoldingRegisters, static_cast<uint8_t>(count * 2)};
                for (int i = 0; i < count; ++i) {
                    const int value = 1000 + address + i;
                    pdu.push_back(static_cast<uint8_t>(value >> 8));
                    pdu.push_back(static_cast<uint8_t>(value & 0xFF));
                }
                const auto reply = rtuFrame(1, pdu);
                [[maybe_unused]] const auto written = ::write(device, reply.data(), reply.size());
            }
        }
    });
    EXPECT_FALSE(transport->readRegisters(1, kReadHoldingRegisters, 0, 2).has_value()) << "250 ms late";
    std::optional<std::vector<uint16_t>> values;
    for (int i = 0; i < 5 && !values; ++i) {
        values = transport->readRegisters(1, kReadHoldingRegisters, 20, 2);
        if (values) {
            EXPECT_EQ(*values, (std::vector<uint16_t>{1020, 1021})) << "read " << i + 1 << " of registers 20..21";
        }
    }
    EXPECT_TRUE(values) << "the station answers again";
    stop = true;
    answers.join();
    ::close(device);
}

} // namespace

