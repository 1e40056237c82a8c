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
constexpr auto kWindow = 600ms;   // each side polls this long per iteration

// Request: station, function, address, count, CRC. Reply: station, function, byte count, data, CRC.
double wirePollsPerSecond(int registers)
{
    return kBaud / 10.0 / (8 + 5 + 2 * registers);
}

// A libmodbus device answering holding-register reads on the device end of the line.
class Device {
public:
    explicit Device(const std::string &path)
    {
        ctx_ = modbus_new_rtu(path.c_str(), kBaud, 'N', 8, 1);
        mapping_ = modbus_mapping_new(0, 0, 200, 0);
        if (!ctx_ || !mapping_ || modbus_connect(ctx_) != 0)
            return;
        modbus_set_slave(ctx_, kStation);
        modbus_set_indication_timeout(ctx_, 0, 100000);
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
    void run()
    {
        std::array<uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> query{};
        while (!stop_) {
            const int n = modbus_receive(ctx_, query.data());
            if (n > 0)
                modbus_reply(ctx_, query.data(), n, mapping_);
        }
    }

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

// Polls per second of a libmodbus C master reading the block in a loop.
double libmodbusPolls(const std::string &path, int registers)
{
    modbus_t *ctx = modbus_new_rtu(path.c_str(), kBaud, 'N', 8, 1);
    if (!ctx || modbus_connect(ctx) != 0)
        return -1;
    modbus_set_slave(ctx, kStation);
    modbus_set_response_timeout(ctx, 0, 100000);
    std::vector<uint16_t> into(static_cast<std::size_t>(registers));
    int polls = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kWindow) {
        if (modbus_read_registers(ctx, 0, registers, into.data()) == registers)
            ++polls;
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
};

void spin(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls per second of the server's own link 1 poller in the event loop.
double pollerPolls(int registers)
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
    context.readSchemes.with([&](merlo::ReadSchemes &s) {
        s.link1 = {merlo::ReadSchemeEntry{0, 0, 0, static_cast<uint16_t>(registers)}};
    });
    poller->communicationsScheme();
    spin(50ms);   // the first replies: the line and the threads are warm
    const int before = out.replies;
    QElapsedTimer timer;
    timer.start();
    spin(kWindow);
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

void BM_PollLoopAgainstLibmodbusMaster(benchmark::State &state)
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
        const double c = libmodbusPolls(r.line.masterDevice(), registers);
        const double p = pollerPolls(registers);
        if (c <= 0 || p <= 0) {
            state.SkipWithError("a master could not open its end of the line");
            return;
        }
        reference += c;
        ours += p;
        state.SetIterationTime(kWindow.count() / 1000.0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["poller_polls_per_s"] = ours / n;
    state.counters["libmodbus_polls_per_s"] = reference / n;
    state.counters["wire_polls_per_s"] = wirePollsPerSecond(registers);
    state.counters["poller_per_libmodbus"] = ours / reference;
}
BENCHMARK(BM_PollLoopAgainstLibmodbusMaster)->Arg(1)->Arg(10)->Arg(30)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
