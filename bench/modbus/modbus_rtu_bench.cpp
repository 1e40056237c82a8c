// One poll cycle is a read request of N holding registers and its reply on an RTU link at
// 115200 baud (8N1, ten bit times a byte). The device is pymodbus on the far end of a
// pseudo-terminal pair; a pseudo-terminal does not pace the bytes, so a ratio above 1 means the
// link would keep up with a real line of that rate.
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "tests/plc_driver/modbus_peers.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kBaud = 115200;
constexpr int kBaudCode = 12;
constexpr double kBitsPerByte = 10;

// Request: station, function, address, count, CRC. Reply: station, function, byte count, data, CRC.
int wireBytes(int registers)
{
    return 8 + 5 + 2 * registers;
}

struct Rig {
    modbus_peers::PtyPair ptys;
    std::optional<modbus_peers::MachineRoot> root;
    modbus_peers::Child device;
    std::unique_ptr<outside::PlcBackend> backend;
    std::string failure;

    Rig()
    {
        if (const auto why = modbus_peers::missingPeer()) {
            failure = why->toStdString();
            return;
        }
        if (!ptys.open()) {
            failure = "socat made no pseudo-terminals";
            return;
        }
        root.emplace(ptys.a());
        const auto ready = device.start(QString::fromLatin1(modbus_peers::kPython),
                                        {modbus_peers::peerScript("modbus_device.py"), "rtu", ptys.b(), "1"});
        if (ready != QStringLiteral("ready")) {
            failure = "the pymodbus device did not start";
            return;
        }
        outside::LinkSettings settings{outside::modbus::kRtuMaster, kBaudCode, 0, 0, 3, 0};
        auto opening = outside::modbus::modbusPlcFactory({})(1, settings);
        if (!opening.backend) {
            failure = opening.failure;
            return;
        }
        backend = std::move(opening.backend);
        backend->setStation(1);
        backend->setReplyTimeout(std::chrono::milliseconds(1000));
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

bool pollCycle(outside::PlcBackend &backend, std::span<uint16_t> into)
{
    backend.requestWords(0, static_cast<int>(into.size()), 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!backend.takeWords(into)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void BM_RtuPollCycle(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.backend) {
        state.SkipWithError(r.failure.c_str());
        return;
    }
    const int registers = static_cast<int>(state.range(0));
    std::vector<uint16_t> into(static_cast<std::size_t>(registers));
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!pollCycle(*r.backend, into)) {
            state.SkipWithError("the device did not answer");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cycles = static_cast<double>(state.iterations()) / seconds;
    const double allowed = kBaud / kBitsPerByte / wireBytes(registers);
    state.counters["cycles_per_s"] = cycles;
    state.counters["wire_bytes_per_cycle"] = wireBytes(registers);
    state.counters["baud_allows_per_s"] = allowed;
    state.counters["ratio"] = cycles / allowed;
}
BENCHMARK(BM_RtuPollCycle)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
