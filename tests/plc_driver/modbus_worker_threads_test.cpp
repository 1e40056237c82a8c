// The Modbus master's worker thread against a device in memory that can fall silent and come
// back: what the poller's thread hands over, and what reaches the device, in which order. Plain
// threads only, so that it runs under ThreadSanitizer.
#include "outside/plc_driver/modbus/kept_writes.h"
#include "outside/plc_driver/modbus/modbus_master.h"
#include "outside/plc_driver/modbus/modbus_slave.h"
#include "tests/support/paced_line.h"

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace outside::modbus;
using namespace std::chrono_literals;

// Holding registers of one device; silent, it answers nothing; refusing, it answers every write
// with an exception; unplugged, nothing goes out to it.
struct MemoryDevice : ModbusTransport {
    std::mutex mutex;
    std::condition_variable changed;
    bool silent = false;
    bool refusing = false;
    bool losing = false;   // writes are carried out, their replies lost
    bool unplugged = false;
    bool answeredLast = false;
    std::vector<DeviceNews> news;
    std::map<int, uint16_t> registers;
    std::vector<std::string> taken;   // "address=value" of every write the device took
    int calls = 0;

    void setTimeout(std::chrono::milliseconds) override {}
    std::optional<std::vector<uint16_t>> readRegisters(int, uint8_t, int address, int count) override
    {
        std::lock_guard lock(mutex);
        ++calls;
        changed.notify_all();
        answeredLast = false;
        if (silent)
            return std::nullopt;
        std::vector<uint16_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(registers[address + i]);
        return values;
    }
    std::optional<std::vector<uint8_t>> readBits(int, uint8_t, int, int count) override
    {
        std::lock_guard lock(mutex);
        ++calls;
        changed.notify_all();
        return silent ? std::nullopt : std::optional(std::vector<uint8_t>(static_cast<std::size_t>(count), 0));
    }
    bool writeRegisters(int, int address, std::span<const uint16_t> values) override
    {
        std::lock_guard lock(mutex);
        ++calls;
        changed.notify_all();
        answeredLast = !silent && !unplugged && refusing;
        if (silent || refusing || unplugged)
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            registers[address + static_cast<int>(i)] = values[i];
            taken.push_back(std::to_string(address + static_cast<int>(i)) + "=" + std::to_string(values[i]));
        }
        return !losing;
    }
    bool writeCoil(int, int, bool) override { return !silent; }
    bool lastFailureAnswered() const override { return answeredLast; }
    bool lastRequestSent() const override { return !unplugged; }
    std::vector<DeviceNews> takeDeviceNews() override
    {
        std::lock_guard lock(mutex);
        return std::exchange(news, {});
    }
    void plug(bool in)
    {
        std::lock_guard lock(mutex);
        unplugged = !in;
        silent = !in;
        news.push_back(DeviceNews{in, in ? "COM1: device is back" : "COM1: device went away"});
    }

    void set(bool nowSilent, bool nowRefusing, bool nowLosing = false)
    {
        std::lock_guard lock(mutex);
        silent = nowSilent;
        refusing = nowRefusing;
        losing = nowLosing;
    }
    // Waits until the device has been called n times in all.
    bool waitForCalls(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return calls >= n; });
    }
    std::vector<std::string> takenWrites()
    {
        std::lock_guard lock(mutex);
        return taken;
    }
    uint16_t value(int address)
    {
        std::lock_guard lock(mutex);
        return registers[address];
    }
};

// Plays a script against the master, one step after the other, each step waiting until the
// worker has done it: "silent", "answer", "refuse", "lose" set the device; "w A=V" writes; "r"
// reads.
struct Script {
    MemoryDevice *device;
    ModbusMasterBackend master;

    explicit Script(std::unique_ptr<MemoryDevice> line)
        : device(line.get()), master(std::move(line), "memory device")
    {
    }

    bool play(const std::string &steps)
    {
        std::istringstream in(steps);
        std::string step;
        while (std::getline(in, step, ';')) {
            step.erase(0, step.find_first_not_of(' '));
            if (step == "silent") {
                device->set(true, false);
            } else if (step == "answer") {
                device->set(false, false);
            } else if (step == "refuse") {
                device->set(false, true);
            } else if (step == "lose") {
                device->set(false, false, true);
            } else if (step == "unplug" || step == "plug") {
                device->plug(step == "plug");
            } else if (step == "r") {
                const int before = calls();
                master.requestWords(100, 2, 3);
                if (!settle(before))
                    return false;
            } else if (step.starts_with("w ")) {
                int address = 0;
                int written = 0;
                if (std::sscanf(step.c_str(), "w %d=%d", &address, &written) != 2)
                    return false;
                const uint16_t value[] = {static_cast<uint16_t>(written)};
                const int before = calls();
                if (!master.writeWords(value, address, 16) || !settle(before))
                    return false;
            }
        }
        return true;
    }

    int calls()
    {
        std::lock_guard lock(device->mutex);
        return device->calls;
    }

    // Everything the step gave the worker is done: the device was called for it, and then no more.
    bool settle(int before)
    {
        if (!device->waitForCalls(before + 1))
            return false;
        int seen = -1;
        for (int i = 0; i < 500; ++i) {
            std::this_thread::sleep_for(5ms);
            const int now = calls();
            if (now == seen)
                return true;
            seen = now;
        }
        return false;
    }
};

// A write whose reply does not come may have run: a command word that the PLC clears once it
// has acted reads back the same whether the write arrived or not, so it is never sent again. It
// is given up, which has the poller read the block back and show what the device holds.
TEST(ModbusMasterWorker, AWriteWithoutAReplyIsGivenUpAndNeverSentAgain)
{
    struct Case {
        const char *name;
        const char *script;
        std::vector<std::string> taken;   // the writes the device took, in order
        std::vector<std::string> notes;   // the start of each link-log line
        std::vector<int> givenUp;         // the registers read back
    };
    const std::string unknown = ": outcome unknown, no reply proves it was carried out; not sent again";
    const Case cases[] = {
        {"a write while silent is not sent again once the device answers", "silent; w 100=5; r; answer; r; r; r", {},
         {"Register write to station 0 address 100" + unknown}, {100}},
        {"two missed writes to one address, neither sent again", "silent; w 100=1; w 100=2; answer; r", {},
         {"Register write to station 0 address 100" + unknown, "Register write to station 0 address 100" + unknown},
         {100}},
        {"a newer write that gets through after a missed one", "silent; w 100=1; answer; w 100=2; r; r", {"100=2"},
         {"Register write to station 0 address 100" + unknown}, {100}},
        {"a write carried out whose reply was lost runs once", "lose; w 300=6; answer; r; r; r", {"300=6"},
         {"Register write to station 0 address 300" + unknown}, {300}},
        {"a write the device refuses is not sent again", "refuse; w 100=9; answer; r; r", {},
         {"Register write to station 0 address 100 refused by the device"}, {100}},
        {"a device that never answers gets nothing more", "silent; w 100=4; r; r; r", {},
         {"Register write to station 0 address 100" + unknown}, {100}},
        {"a write while the device is away never leaves, and is read back once it is back",
         "unplug; w 100=4; r; plug; r; r", {},
         {"COM1: device went away", "Register write to station 0 address 100 not sent: the line has no device; given up",
          "COM1: device is back"},
         {100}},
    };
    for (const Case &c : cases) {
        Script s(std::make_unique<MemoryDevice>());
        ASSERT_TRUE(s.play(c.script)) << c.name;
        EXPECT_EQ(s.device->takenWrites(), c.taken) << c.name;
        const std::vector<std::string> notes = s.master.takeNotes();
        ASSERT_EQ(notes.size(), c.notes.size()) << c.name << ": " << testing::PrintToString(notes);
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_TRUE(notes[i].starts_with(c.notes[i])) << c.name << ": " << notes[i];
        std::vector<int> givenUp;
        for (const outside::GivenUpWrite &g : s.master.takeGivenUp())
            givenUp.push_back(g.address);
        EXPECT_EQ(givenUp, c.givenUp) << c.name;
    }
}

// What was given up while the device was away is read back once more when it is back: the read
// back made at once failed on the empty line.
TEST(ModbusMasterWorker, WritesGivenUpWhileTheDeviceIsAwayAreReadBackWhenItIsBack)
{
    Script s(std::make_unique<MemoryDevice>());
    ASSERT_TRUE(s.play("unplug; w 100=4; r"));
    ASSERT_EQ(s.master.takeGivenUp().size(), 1u) << "read back at once";
    ASSERT_TRUE(s.play("r; r"));
    EXPECT_TRUE(s.master.takeGivenUp().empty()) << "nothing more while it stays away";
    ASSERT_TRUE(s.play("plug; r"));
    const auto again = s.master.takeGivenUp();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].address, 100);
    ASSERT_TRUE(s.play("r; r"));
    EXPECT_TRUE(s.master.takeGivenUp().empty()) << "once";
}

// The poller's thread asks while the worker answers; each reply is announced once, from the
// worker, and is the newest read's.
TEST(ModbusMasterWorker, ReplyReadyIsCalledFromTheWorkerForEveryReplyTaken)
{
    auto line = std::make_unique<MemoryDevice>();
    for (int a = 0; a < 200; ++a)
        line->registers[a] = static_cast<uint16_t>(a);
    ModbusMasterBackend master(std::move(line), "memory device");
    std::mutex mutex;
    std::condition_variable ready;
    int announced = 0;
    std::thread::id caller;
    master.setReplyReady([&] {
        std::lock_guard lock(mutex);
        ++announced;
        caller = std::this_thread::get_id();
        ready.notify_all();
    });
    std::array<uint16_t, 4> got{};
    for (int i = 0; i < 200; ++i) {
        const int address = i % 150;
        master.requestWords(address, 4, 3);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ready.wait_for(lock, 5s, [&] { return announced > i; })) << "read " << i;
        lock.unlock();
        ASSERT_TRUE(master.takeWords(got)) << "read " << i;
        EXPECT_EQ(got[0], address);
    }
    EXPECT_NE(caller, std::this_thread::get_id());
    master.setReplyReady({});
}

TEST(KeptWrites, ResentBlocksJoinNeighboursUpToOneModbusWrite)
{
    KeptWrites kept;
    std::vector<uint16_t> values(200, 1);
    kept.keep(1, WriteTable::Registers, 0, values);
    kept.keep(2, WriteTable::Registers, 200, std::vector<uint16_t>{5});
    kept.keep(1, WriteTable::Coils, 3, std::vector<uint16_t>{1});
    kept.keep(1, WriteTable::Coils, 4, std::vector<uint16_t>{0});
    kept.supersede(1, WriteTable::Registers, 150, 10);
    const auto blocks = kept.takeAll();
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0].values.size(), 123u) << "registers 0..122";
    EXPECT_EQ(blocks[1].address, 123);
    EXPECT_EQ(blocks[1].values.size(), 27u) << "up to the superseded 150";
    EXPECT_EQ(blocks[2].address, 160);
    EXPECT_EQ(blocks[3].table, WriteTable::Coils) << "coils go one by one";
    EXPECT_EQ(blocks[4].address, 4);
    EXPECT_EQ(blocks[5].station, 2);
    EXPECT_TRUE(kept.empty());

    std::vector<uint16_t> many(KeptWrites::kLimit + 5, 2);
    EXPECT_FALSE(kept.keep(1, WriteTable::Registers, 0, many)) << "past the limit, values are lost and said so";
    EXPECT_EQ(kept.size(), KeptWrites::kLimit);
}

// The panel as RTU slave: its worker receives a libmodbus master's requests on one end of a line
// while the poller's thread (here a plain one) takes them and answers the reads. Every write
// reaches the poller as one block, every read is answered with what the poller gave.
TEST(ModbusSlaveWorker, RequestsReachThePollersThreadAndItsAnswersGoBack)
{
    test_support::PacedLine line(10'000'000);   // as good as unpaced
    ASSERT_TRUE(line.ok());
    modbus_t *device = modbus_new_rtu(line.deviceDevice().c_str(), 115200, 'N', 8, 1);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(modbus_connect(device), 0);
    ModbusSlaveBackend slave(device, "panel as slave");
    slave.setStation(3);
    std::atomic<int> announced{0};
    slave.setReplyReady([&] { ++announced; });

    modbus_t *master = modbus_new_rtu(line.masterDevice().c_str(), 115200, 'N', 8, 1);
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(modbus_connect(master), 0);
    std::atomic<bool> polling{true};
    std::mutex mutex;
    std::vector<std::vector<uint16_t>> written;
    std::thread poller([&] {
        std::array<uint16_t, ModbusSlaveBackend::kBlockWords> block{};
        while (polling) {
            if (!slave.takeWords(block)) {
                std::this_thread::sleep_for(200us);
                continue;
            }
            const uint16_t function = block[0], count = block[1], address = block[2];
            if (function == static_cast<uint16_t>(MasterFunction::ReadHolding)) {
                std::vector<uint16_t> answer(count);
                for (uint16_t i = 0; i < count; ++i)
                    answer[i] = static_cast<uint16_t>(address + i + 1000);
                slave.writeWords(answer, function, 170);
            } else {
                std::lock_guard lock(mutex);
                written.emplace_back(block.begin(), block.begin() + 3 + (function == 1 ? count : 1));
            }
        }
    });

    modbus_set_slave(master, 3);
    modbus_set_response_timeout(master, 2, 0);
    for (uint16_t round = 0; round < 20; ++round) {
        const uint16_t values[] = {round, static_cast<uint16_t>(round + 1)};
        EXPECT_EQ(modbus_write_registers(master, 40 + round, 2, values), 2) << round << ": " << modbus_strerror(errno);
        std::array<uint16_t, 4> read{};
        EXPECT_EQ(modbus_read_registers(master, 10 + round, 4, read.data()), 4) << round << ": " << modbus_strerror(errno);
        EXPECT_EQ(read[0], 1010 + round) << round;
        EXPECT_EQ(read[3], 1013 + round) << round;
    }
    polling = false;
    poller.join();
    modbus_close(master);
    modbus_free(master);

    std::lock_guard lock(mutex);
    ASSERT_EQ(written.size(), 20u);
    EXPECT_EQ(written[5], (std::vector<uint16_t>{1, 2, 45, 5, 6}));
    EXPECT_GE(announced.load(), 40) << "the poller is told of each request at once";
    slave.setReplyReady({});
}

} // namespace

