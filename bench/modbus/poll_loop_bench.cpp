// Link 1's poller as Modbus RTU master at 115200 baud against a libmodbus C master on the same
// paced line, in one run: both read the same block from a libmodbus device as fast as they can,
// each for the same time, turn about. The ratio is the poller's polls per second over the C
// master's; the wire limit is what the line allows with no gap at all.
#include "tests/support/paced_line.h"
#include "comm_server/link_pollers/com_link1.h"
#include "comm_server/link_pollers/polling_link.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "outside/plc_driver/tolvane.h"
#include "tests/plc_driver/modbus_peers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 115200;
constexpr int kBaudItem = 7;      // "115200" in the link panel's list
constexpr int kEightBits = 2;     // "8 b"
constexpr int kStation = 1;
constexpr int kAbsentStation = 2;   // no device answers it
constexpr auto kAbsentWindow = 3000ms;   // a turn beside it costs a time-out of 100 ms
constexpr auto kWindow = 600ms;   // each side polls this long per iteration

// Request: station, function, address, count, CRC. Reply: station, function, byte count, data, CRC.
double wirePollsPerSecond(int registers)
{
    return kBaud / 10.0 / (8 + 5 + 2 * registers);
}

// A libmodbus device answering holding-register reads on the device end of the line.
class Device {
public:
    explicit Device(const std::string &path) : path_(path)
    {
        mapping_ = modbus_mapping_new(0, 0, 200, 0);
        if (!mapping_ || !open())
            return;
        for (int i = 0; i < 200; ++i)
            mapping_->tab_registers[i] = static_cast<uint16_t>(i);
        worker_ = std::thread([this] { run(); });
    }
    ~Device()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
        if (mapping_)
            modbus_mapping_free(mapping_);
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
    }
    bool running() const { return worker_.joinable(); }

private:
    bool open()
    {
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        ctx_ = modbus_new_rtu(path_.c_str(), kBaud, 'N', 8, 1);
        if (!ctx_ || modbus_connect(ctx_) != 0)
            return false;
        modbus_set_slave(ctx_, kStation);
        modbus_set_indication_timeout(ctx_, 0, 100000);
        return true;
    }

    void run()
    {
        std::array<uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> query{};
        while (!stop_) {
            const int n = modbus_receive(ctx_, query.data());
            if (n > 0)
                modbus_reply(ctx_, query.data(), n, mapping_);
            // A request for another station makes libmodbus take the next frame as that
            // station's reply, to be ignored; an absent station sends none, so the next request
            // would be lost. A new context waits for a request again.
            else if (n == 0 && !open())
                return;
        }
    }

    std::string path_;
    modbus_t *ctx_ = nullptr;
    modbus_mapping_t *mapping_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

struct Rig {
    test_support::PacedLine line{kBaud};
    std::optional<modbus_peers::MachineRoot> root;
    std::unique_ptr<Device> device;
    std::string failure;

    Rig()
    {
        if (!line.ok()) {
            failure = "no pseudo-terminals";
            return;
        }
        // COM1 of the poller's machine root is the master's end of the line.
        root.emplace(QString::fromStdString(line.masterDevice()));
        device = std::make_unique<Device>(line.deviceDevice());
        if (!device->running())
            failure = "the libmodbus device did not open its end";
    }
};

// Polls per second of a libmodbus C master reading the block in a loop; beside an absent station,
// each turn also asks that station, which costs the time-out.
double libmodbusPolls(const std::string &path, int registers, bool absentBeside = false,
                      std::chrono::milliseconds window = kWindow)
{
    modbus_t *ctx = modbus_new_rtu(path.c_str(), kBaud, 'N', 8, 1);
    if (!ctx || modbus_connect(ctx) != 0)
        return -1;
    modbus_set_slave(ctx, kStation);
    modbus_set_response_timeout(ctx, 0, 100000);
    std::vector<uint16_t> into(static_cast<std::size_t>(registers));
    int polls = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < window) {
        modbus_set_slave(ctx, kStation);
        if (modbus_read_registers(ctx, 0, registers, into.data()) == registers)
            ++polls;
        if (absentBeside) {
            modbus_set_slave(ctx, kAbsentStation);
            modbus_read_registers(ctx, 0, registers, into.data());

        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    modbus_close(ctx);
    modbus_free(ctx);
    return polls / seconds;
}

// Counts the blocks the poller broadcasts: one per reply it took.
struct CountingOutputs : merlo::LinkOutputs {
    int replies = 0;
    void log(const QString &) override {}
    void setStateLamp(merlo::LampColour) override {}
    void invertStateLamp() override {}
    void showReadState(const QString &) override {}
    void broadcastWords(int, int, int) override { ++replies; }
    void broadcastBits(int, int, int) override { ++replies; }
    void portOpenFailed(int) override {}
    void writeGivenUp(bool, int, int, int, bool) override {}
};

void spin(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls per second of the server's own link 1 poller in the event loop; beside an absent station,
// station 1 and the absent one are the link's station read list.
double pollerPolls(int registers, bool absentBeside = false, std::chrono::milliseconds window = kWindow)
{
    merlo::ServerContext context;
    CountingOutputs out;
    outside::PlcDriver driver(outside::modbus::modbusPlcFactory({}));
    driver.init(nullptr, nullptr);
    context.header.with([](merlo::ServerHeader &h) {
        h.links[0] = merlo::LinkControls{.protocol = outside::modbus::kRtuMaster, .id = kStation, .baud = kBaudItem,
                                         .data = kEightBits};
        h.timeoutTicks = {20, 20};
    });
    auto poller = std::make_unique<merlo::PollingLink>(std::make_unique<merlo::TComLink1>(context, driver.link(1), out));
    poller->linkInitialize();
    spin(20ms);
    if (!poller->link().isOpen())
        return -1;
    if (absentBeside) {
        merlo::StationList stations;
        stations.count = 2;
        stations.entries[0] = merlo::StationEntry{kStation, static_cast<uint8_t>(registers), 0, 1000};
        stations.entries[1] = merlo::StationEntry{kAbsentStation, static_cast<uint8_t>(registers), 0, 2000};
        context.stations.replace(stations);
    } else {
        context.readSchemes.with([&](merlo::ReadSchemes &s) {
            s.link1 = {merlo::ReadSchemeEntry{0, 0, 0, static_cast<uint16_t>(registers)}};
        });
    }
    poller->communicationsScheme();
    spin(50ms);   // the first replies: the line and the threads are warm
    const int before = out.replies;
    QElapsedTimer timer;
    timer.start();
    spin(window);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const int polls = out.replies - before;
    poller.reset();
    driver.link(1).linkClose();
    return polls / seconds;
}

Rig &rig()
{
    static Rig r;
    return r;
}

// Both masters turn about for the window, each iteration; the figures are their means.
void measure(benchmark::State &state, bool absentBeside, std::chrono::milliseconds window)
{
    Rig &r = rig();
    if (!r.failure.empty()) {
        state.SkipWithError(r.failure.c_str());
        return;
    }
    const int registers = static_cast<int>(state.range(0));
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        const double c = libmodbusPolls(r.line.masterDevice(), registers, absentBeside, window);
        const double p = pollerPolls(registers, absentBeside, window);
        if (c <= 0 || p <= 0) {
            state.SkipWithError("a master could not open its end of the line");
            return;
        }
        reference += c;
        ours += p;
        state.SetIterationTime(static_cast<double>(window.count()) / 1000.0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["poller_polls_per_s"] = ours / n;
    state.counters["libmodbus_polls_per_s"] = reference / n;
    if (!absentBeside)
        state.counters["wire_polls_per_s"] = wirePollsPerSecond(registers);
    state.counters["poller_per_libmodbus"] = ours / reference;
}

void BM_PollLoopAgainstLibmodbusMaster(benchmark::State &state)
{
    measure(state, false, kWindow);
}
BENCHMARK(BM_PollLoopAgainstLibmodbusMaster)->Arg(1)->Arg(10)->Arg(30)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// Station 1's polls beside an absent station 2 on the same line, the time-out 100 ms on both
// sides. libmodbus asks the absent station every turn; the poller asks it once per read, and
// after three unanswered reads only now and then.
void BM_PollLoopBesideAnAbsentStation(benchmark::State &state)
{
    measure(state, true, kAbsentWindow);
}
BENCHMARK(BM_PollLoopBesideAnAbsentStation)->Arg(10)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
