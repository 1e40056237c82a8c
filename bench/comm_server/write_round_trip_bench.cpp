// An operator's write through a real Merlo_Server: a client as Orvex registers, opens link 1 on
// the simulated PLC with a read scheme over the written register, then writes a new value and
// waits for the broadcast that carries it back. The reference, measured in the same run, is the
// time between two broadcasts of that block, one poll of the link: a ratio near 1 means the
// written value comes back with the first poll reply after the write.
#include "bench/support/blocking_socket.h"
#include "shell/link_frames/frame_builder.h"
#include "tests/support/process_readings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace bench_support;
namespace lf = link_frames;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kAddress = 100;

bool sendFrame(int fd, const lf::Bytes &frame)
{
    return writeAll(fd, reinterpret_cast<const char *>(frame.data()), frame.size());
}

std::optional<uint16_t> word(int fd)
{
    char b[2];
    if (!readExactly(fd, b, 2))
        return std::nullopt;
    return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
}

// The next register block the server broadcasts: its address and first value.
std::optional<std::pair<uint16_t, uint16_t>> nextBlock(int fd)
{
    while (true) {
        const auto code = word(fd);
        if (!code)
            return std::nullopt;
        if (*code != 3 && *code != 4)
            continue;
        const auto area = word(fd);
        const auto count = word(fd);
        const auto address = word(fd);
        if (!area || !count || !address)
            return std::nullopt;
        std::optional<uint16_t> first;
        for (int i = 0; i <= *count; ++i) {
            const auto w = word(fd);
            if (!w)
                return std::nullopt;
            if (i == 0)
                first = w;
        }
        return std::pair(*address, first.value_or(0));
    }
}

struct Server {
    QTemporaryDir root;
    QProcess process;
    int fd = -1;
    std::string failure;

    Server()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEMLOR_ROOT", root.path());
        env.insert("ZEMLOR_LINK_LOG", root.filePath("link.log"));
        env.insert("ZEMLOR_MESSAGE_LOG", root.filePath("messages.log"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationDirPath() + "/Merlo_Server", {"--port", "0"});
        if (!process.waitForStarted(10000)) {
            failure = "Merlo_Server did not start";
            return;
        }
        const quint16 port = portFromLog();
        fd = port ? connectTo(port) : -1;
        if (fd < 0 || !register_()) {
            failure = "no download from Merlo_Server";
            return;
        }
        lf::MsgProjectHeader header;
        header.header[12 - 2] = 1;   // protocol row 1: the simulated PLC
        header.header[6 - 2] = 1;    // station
        header.header[7 - 2] = 7;    // 115200 baud
        header.header[8 - 2] = 50;   // reply time-out, 100 ticks
        header.header[10 - 2] = 2;   // 8 data bits
        lf::MsgReadScheme scheme{{{0, 0, kAddress, 10}}, {}};
        if (!sendFrame(fd, lf::encode(header)) || !sendFrame(fd, *lf::encode(scheme)))
            failure = "the link was not set up";
    }
    ~Server()
    {
        if (fd >= 0)
            ::close(fd);
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    quint16 portFromLog()
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (const quint16 port = testing_support::openedPort(root.filePath("link.log")))
                return port;
            QThread::msleep(20);
        }
        return 0;
    }

    // The project download of an empty offer: the archive of size 0, then the end.
    bool register_()
    {
        if (!sendFrame(fd, lf::encode(lf::MsgStartTransfer{})) || word(fd) != 1)
            return false;
        for (char c = 0; c != '\n';) {
            if (!readExactly(fd, &c, 1))
                return false;
        }
        return sendFrame(fd, lf::encode(lf::MsgChunkRequest{0})) && word(fd) == 0xCACA && word(fd) == 0xCACA;
    }
};

void BM_WriteUntilItsBroadcastThroughMerloServer(benchmark::State &state)
{
    Server server;
    if (!server.failure.empty()) {
        state.SkipWithError(server.failure.c_str());
        return;
    }
    // One poll of the link: the mean time between broadcasts of the block while nothing changes.
    Clock::time_point first{};
    int polls = 0;
    while (polls < 40) {
        const auto block = nextBlock(server.fd);
        if (!block) {
            state.SkipWithError("no broadcasts");
            return;
        }
        if (block->first != kAddress)
            continue;
        if (polls++ == 0)
            first = Clock::now();
    }
    const double poll = std::chrono::duration<double>(Clock::now() - first).count() / (polls - 1);

    std::vector<double> trips;
    uint16_t value = 1000;
    for (auto _ : state) {
        ++value;
        const auto start = Clock::now();
        if (!sendFrame(server.fd, *lf::encode(lf::MsgRegisterBlock{0, kAddress, {value}}))) {
            state.SkipWithError("the write did not go out");
            return;
        }
        while (true) {
            const auto block = nextBlock(server.fd);
            if (!block) {
                state.SkipWithError("the broadcasts stopped");
                return;
            }
            if (block->first == kAddress && block->second == value)
                break;
        }
        const double trip = std::chrono::duration<double>(Clock::now() - start).count();
        trips.push_back(trip);
        state.SetIterationTime(trip);
    }
    std::sort(trips.begin(), trips.end());
    const double median = trips[trips.size() / 2];
    state.counters["median_ms"] = 1000 * median;
    state.counters["max_ms"] = 1000 * trips.back();
    state.counters["poll_ms"] = 1000 * poll;
    state.counters["median_per_poll"] = median / poll;
}
BENCHMARK(BM_WriteUntilItsBroadcastThroughMerloServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
