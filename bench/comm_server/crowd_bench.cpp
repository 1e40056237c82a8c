// The link server under a crowd of about two hundred hostile connections: a good client's whole
// project download, the broadcasts a registered client receives, what the process grows by and
// how long the server's thread takes to stop, each against the same on a second link server in
// the same process that has no crowd, measured in the same iteration.
#include "bench/comm_server/hostile_crowd.h"
#include "bench/support/blocking_socket.h"
#include "bench/support/paired_timing.h"
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"
#include "shell/link_frames/frame_parser.h"
#include "tests/support/link_test_server/receiver_harness.h"
#include "tests/support/link_test_server/test_link_server.h"
#include "tests/support/own_home.h"
#include "tests/support/process_readings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace lf = link_frames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A project of the size panels are given, and enough of every kind of harm for about 200
// connections (the crowd has 24 kinds).
constexpr int kProjectBytes = 4 * 1024 * 1024;
constexpr int kEachKind = 9;
// A block is 30 words, the most a poller reads at once; a batch holds many poll cycles' blocks,
// so that its rate is the server's and not the listener's one wait a batch.
constexpr int kBlockWords = 30;
constexpr int kBatchBlocks = 1000;
// Past these a download or a batch counts as not done; the figures still say how far it got.
constexpr auto kDownloadWait = 5s;
constexpr auto kBatchWait = 1s;
constexpr auto kFloodingWait = 10s;
// The crowd is measured once its floods have this much on the way, not merely connected.
constexpr uint64_t kFlowingBytes = 4 << 20;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds wait)
{
    const auto deadline = Clock::now() + wait;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Download {
    double seconds = 0;
    bool connected = false;
    bool whole = false;
};

struct Batch {
    double seconds = 0;
    int blocks = 0;   // that reached the listener meanwhile, late ones of an earlier batch too
};

// A link server in a thread of its own, offering the project, with one registered client on a
// plain blocking socket that listens to the broadcasts. Its log lines are taken in this thread,
// as the server's window takes them.
class ServedLink {
public:
    explicit ServedLink(const lf::Bytes &project) : project_(project) {}
    ~ServedLink()
    {
        thread_.stop();
        if (listener_ >= 0)
            ::close(listener_);
    }
    ServedLink(const ServedLink &) = delete;
    ServedLink &operator=(const ServedLink &) = delete;

    // A text saying what failed, or null.
    const char *start()
    {
        QFile archive(root_.filePath(QStringLiteral("Taverlin.vn6")));
        if (!archive.open(QIODevice::WriteOnly)
            || archive.write(reinterpret_cast<const char *>(project_.data()), kProjectBytes) != kProjectBytes)
            return "no archive";
        archive.close();
        context_.offeredFiles.setArchive(archive.fileName());
        QObject::connect(&thread_.server(), &merlo::LinkServer::logLinesReady, &logTaker_,
                         [this] { static_cast<void>(thread_.server().takeLogLines()); });
        if (!thread_.start())
            return "the server did not listen";
        listener_ = bench_support::connectTo(port());
        if (listener_ < 0 || !crowd_bench::downloadWhole(listener_, kDownloadWait))
            return "the listening client did not register";
        return nullptr;
    }
    quint16 port() { return thread_.server().serverPort(); }
    int connections() { return thread_.server().connectionCount(); }

    // Orvex's own receiver thread connecting and downloading the project into a run folder, with
    // as many chunk requests in flight as Orvex keeps.
    Download download()
    {
        const auto start = Clock::now();
        link_testing::ReceiverHarness orvex(port(), run_.path(), link_client::TTCPthread::kChunksInFlight);
        const bool done = orvex.download(kDownloadWait);
        Download result{secondsSince(start), orvex.connected(), false};
        orvex.close();
        result.whole = done && QFile(run_.filePath(QStringLiteral("Taverlin.vn6"))).size() == kProjectBytes;
        return result;
    }

    // A batch of blocks broadcast at once, until the listener holds the last of them or the
    // wait is over. The last block carries the batch's number, so that a late block of an earlier
    // batch is counted as it comes but does not end this one.
    Batch broadcastBatch()
    {
        const auto start = Clock::now();
        const int last = (kBatchBlocks - 1) * kBlockWords;
        const auto tag = static_cast<uint16_t>(++batches_);
        context_.words.write(0, last, tag);
        for (int i = 0; i < kBatchBlocks; ++i)
            broadcaster_.Single_W_Register(0 + 256 * kBlockWords, i * kBlockWords);
        Batch batch;
        bool lastCame = false;
        std::array<uint8_t, 64 * 1024> buffer;
        const auto deadline = start + kBatchWait;
        while (!lastCame) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd waiting{listener_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                break;
            const auto got = ::recv(listener_, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            for (const lf::FromServer &frame : parser_.feed(std::span(buffer).first(static_cast<std::size_t>(got)))) {
                const auto *block = std::get_if<lf::MsgRegisterBlock>(&frame);
                if (block == nullptr || block->area != 0 || block->values.size() != kBlockWords)
                    continue;
                ++batch.blocks;
                lastCame = lastCame || (block->address == last && block->values.front() == tag);
            }
        }
        batch.seconds = secondsSince(start);
        return batch;
    }

    // What ServerThread::stop takes, the step by which the program ends on SIGTERM.
    double stop()
    {
        const auto start = Clock::now();
        thread_.stop();
        return secondsSince(start);
    }

private:
    const lf::Bytes &project_;
    QTemporaryDir root_;
    QTemporaryDir run_;
    QObject logTaker_;
    merlo::ServerContext context_;
    merlo::ServerThread thread_{context_, 0};
    merlo::Broadcaster broadcaster_{context_, thread_.server()};
    int listener_ = -1;
    lf::FromServerParser parser_;
    int batches_ = 0;
};

const lf::Bytes &project()
{
    static const lf::Bytes bytes = link_testing::patternedBytes(kProjectBytes);
    return bytes;
}

// How fast each flooding member of the crowd sends, in KiB a second; 0 for as fast as the server
// takes it in. Each pace gets a rig of its own, and its benchmarks run one after the other.
using Pace = int64_t;

std::unique_ptr<crowd_bench::HostileCrowd> crowdOn(ServedLink &served, Pace pace, std::string &failure)
{
    auto crowd = std::make_unique<crowd_bench::HostileCrowd>(served.port(), kEachKind, static_cast<uint64_t>(pace) * 1024);
    failure = crowd->join();
    if (!failure.empty())
        return nullptr;
    crowd->start();
    // Measured once its floods are on their way, not merely connected.
    if (!waitUntil([&] { return crowd->bytesSent() >= kFlowingBytes; }, kFloodingWait)) {
        failure = "the crowd's floods did not flow";
        return nullptr;
    }
    return crowd;
}

// A quiet server and a crowded one side by side, so that both see the same machine.
struct Rig {
    explicit Rig(Pace p) : pace(p), quiet(project()), crowded(project()) {}

    // A text saying what failed, or null.
    const char *start()
    {
        if (const char *failed = quiet.start())
            return failed;
        if (const char *failed = crowded.start())
            return failed;
        residentBeforeKiB = testing_support::residentKiB();
        crowd = crowdOn(crowded, pace, failure);
        return crowd ? nullptr : failure.c_str();
    }

    // What the process grew by under the crowd, its largest resident size, the connections the
    // crowded server held and what the crowd sent and went through.
    void report(benchmark::State &state) const
    {
        const long peak = std::max(crowd->peakResidentKiB(), testing_support::residentKiB());
        state.counters["grown_MiB"] = static_cast<double>(peak - residentBeforeKiB) / 1024;
        state.counters["resident_MiB"] = static_cast<double>(peak) / 1024;
        state.counters["crowd"] = static_cast<double>(crowd->size());
        state.counters["connections"] = crowdedConnections;
        state.counters["closed_by_server"] = crowd->closedByServer();
        state.counters["crowd_sent_MiB"] = static_cast<double>(crowd->bytesSent()) / (1 << 20);
    }

    Pace pace;
    ServedLink quiet;
    ServedLink crowded;
    std::unique_ptr<crowd_bench::HostileCrowd> crowd;
    std::string failure;
    long residentBeforeKiB = 0;
    int crowdedConnections = 0;
};

// Made on first use for a pace and taken down before the application object goes, before
// another pace's, or before the stop benchmark makes crowds of its own.
std::unique_ptr<Rig> theRig;

Rig *rig(benchmark::State &state, Pace pace)
{
    if (theRig && theRig->pace != pace)
        theRig.reset();
    if (!theRig) {
        theRig = std::make_unique<Rig>(pace);
        if (const char *failed = theRig->start()) {
            state.SkipWithError(failed);
            theRig.reset();
        }
    }
    return theRig.get();
}

// The reported time is the download under the crowd, from Orvex's connect to the transfer's end;
// "unfinished" counts the downloads under the crowd that did not come whole within the wait, and
// "unconnected" those of them whose connect did not even go through; their time is what was spent.
void downloadUnderACrowd(benchmark::State &state, Pace pace)
{
    Rig *r = rig(state, pace);
    if (r == nullptr)
        return;
    bench_support::PairedTiming timing("crowd", "quiet");
    int unfinished = 0;
    int unconnected = 0;
    double longest = 0;
    for (auto _ : state) {
        const Download quiet = r->quiet.download();
        const Download crowded = r->crowded.download();
        if (!quiet.whole) {
            state.SkipWithError("the quiet download failed");
            return;
        }
        unfinished += crowded.whole ? 0 : 1;
        unconnected += crowded.connected ? 0 : 1;
        longest = std::max(longest, crowded.seconds);
        timing.add(state, crowded.seconds, quiet.seconds);
        r->crowdedConnections = std::max(r->crowdedConnections, r->crowded.connections());
    }
    timing.report(state);
    state.counters["unfinished"] = unfinished;
    state.counters["unconnected"] = unconnected;
    state.counters["crowd_max_ms"] = 1000 * longest;
    r->report(state);
}

// The reported time is a batch under the crowd; the rates are of the blocks that reached the
// listener, and "lost" counts those that had not when the last batch's wait was over.
void broadcastsUnderACrowd(benchmark::State &state, Pace pace)
{
    Rig *r = rig(state, pace);
    if (r == nullptr)
        return;
    double quietSeconds = 0;
    double crowdSeconds = 0;
    double quietBlocks = 0;
    double crowdBlocks = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Batch quiet = r->quiet.broadcastBatch();
        const Batch crowded = r->crowded.broadcastBatch();
        if (quiet.blocks != kBatchBlocks) {
            state.SkipWithError("the quiet listener missed blocks");
            return;
        }
        state.SetIterationTime(crowded.seconds);
        quietSeconds += quiet.seconds;
        crowdSeconds += crowded.seconds;
        quietBlocks += quiet.blocks;
        crowdBlocks += crowded.blocks;
        ratios.push_back((crowded.blocks / crowded.seconds) / (quiet.blocks / quiet.seconds));
        r->crowdedConnections = std::max(r->crowdedConnections, r->crowded.connections());
    }
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["crowd_blocks_per_s"] = crowdBlocks / crowdSeconds;
    state.counters["quiet_blocks_per_s"] = quietBlocks / quietSeconds;
    state.counters["crowd_per_quiet"] = (crowdBlocks / crowdSeconds) / (quietBlocks / quietSeconds);
    state.counters["crowd_per_quiet_median"] = *middle;
    state.counters["lost"] = static_cast<double>(state.iterations()) * kBatchBlocks - crowdBlocks;
    r->report(state);
}

// The server's thread stopped while the crowd keeps at it, against a server with its one
// registered client. Each iteration needs servers of its own, since a stopped one stays stopped.
void stopWithACrowd(benchmark::State &state, Pace pace)
{
    theRig.reset();
    bench_support::PairedTiming timing("crowd", "quiet");
    double connections = 0;
    double longest = 0;
    for (auto _ : state) {
        ServedLink quiet(project());
        ServedLink crowded(project());
        const char *failed = quiet.start();
        if (failed == nullptr)
            failed = crowded.start();
        std::string failure;
        const auto crowd = failed == nullptr ? crowdOn(crowded, pace, failure) : nullptr;
        if (failed != nullptr || !crowd) {
            state.SkipWithError(failed != nullptr ? failed : failure.c_str());
            return;
        }
        connections += crowded.connections();
        const double crowdedStop = crowded.stop();
        const double quietStop = quiet.stop();
        crowd->stop();
        timing.add(state, crowdedStop, quietStop);
        longest = std::max(longest, crowdedStop);
    }
    timing.report(state);
    state.counters["crowd_max_ms"] = 1000 * longest;
    state.counters["connections"] = connections / static_cast<double>(state.iterations());
}

// Iterations for a pace: a crowd that floods as fast as it is taken may keep a download from
// finishing at all, and each such iteration costs the whole wait.
struct Runs {
    Pace pace;
    int downloads;
    int batches;
    int stops;
};
constexpr Runs kRuns[] = {
    {64, 6, 20, 2},
    {0, 2, 5, 3},
};

void registerAll()
{
    for (const Runs &runs : kRuns) {
        const std::string at = "/flood_KiB_per_s:" + std::to_string(runs.pace);
        benchmark::RegisterBenchmark(("BM_GoodClientDownloadUnderACrowd" + at).c_str(), downloadUnderACrowd, runs.pace)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs.downloads);
        benchmark::RegisterBenchmark(("BM_BroadcastsToAGoodClientUnderACrowd" + at).c_str(), broadcastsUnderACrowd, runs.pace)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs.batches);
        benchmark::RegisterBenchmark(("BM_StopWithACrowdConnected" + at).c_str(), stopWithACrowd, runs.pace)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs.stops);
    }
}

} // namespace

int main(int argc, char **argv)
{
    merlo::chooseServerEventLoop();   // as Merlo_Server runs
    // The servers' retained saves and anything Qt keeps for the user land in folders of this run.
    const test_support::OwnHome home;
    QTemporaryDir machineRoot;
    qputenv("ZEMLOR_ROOT", machineRoot.path().toUtf8());
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRig.reset();
    return 0;
}
