// Eight registered clients on loopback read every broadcast; the server runs in its own thread as
// in the program. One block is 30 words, the largest a poller reads at once. The reference is the
// same in plain C: blocks encoded into one buffer handed to a sending thread, which writes what
// gathered to each client in one send.
#include "bench/support/blocking_socket.h"
#include "bench/support/paired_timing.h"
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kBlockWords = 30;
constexpr std::size_t kFrameBytes = 2 * kBlockWords + 10;

// Every client reads the bytes whole.
bool eachReceives(const std::array<int, kClients> &clients, std::size_t bytes)
{
    std::vector<char> into(bytes);
    for (int fd : clients) {
        if (!bench_support::readExactly(fd, into.data(), bytes))
            return false;
    }
    return true;
}

// The reference: a listening socket, eight blocking C clients, a sending thread. Blocks are
// encoded as a C program would, a frame into the gathered buffer, and the sender takes what
// gathered and writes it to each client in turn.
class CReference {
public:
    CReference()
    {
        uint16_t port = 0;
        listener_ = bench_support::listenOnLoopback(kClients, &port);
        for (int i = 0; i < kClients; ++i) {
            clients_[static_cast<std::size_t>(i)] = bench_support::connectTo(port);
            served_[static_cast<std::size_t>(i)] = ::accept(listener_, nullptr, nullptr);
            const int on = 1;
            ::setsockopt(served_[static_cast<std::size_t>(i)], IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        sender_ = std::thread([this] { send(); });
    }
    ~CReference()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        sender_.join();
        for (int fd : clients_)
            ::close(fd);
        for (int fd : served_)
            ::close(fd);
        ::close(listener_);
    }

    void broadcast(int address)
    {
        uint16_t frame[kBlockWords + 5];
        frame[0] = 3;
        frame[1] = 0;
        frame[2] = kBlockWords;
        frame[3] = static_cast<uint16_t>(address);
        uint16_t check = frame[0] ^ frame[1] ^ frame[2] ^ frame[3];
        for (int i = 0; i < kBlockWords; ++i) {
            frame[4 + i] = image_[static_cast<std::size_t>(address + i) % image_.size()];
            check ^= frame[4 + i];
        }
        frame[4 + kBlockWords] = check;
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            first = pending_.empty();
            const auto *bytes = reinterpret_cast<const char *>(frame);
            pending_.insert(pending_.end(), bytes, bytes + sizeof frame);
        }
        if (first)
            wake_.notify_one();
    }
    bool allReceive(std::size_t bytes) { return eachReceives(clients_, bytes); }

private:
    void send()
    {
        std::vector<char> gathered;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
                if (stopping_)
                    return;
                gathered.swap(pending_);
            }
            for (int fd : served_)
                bench_support::writeAll(fd, gathered.data(), gathered.size());
            gathered.clear();
        }
    }

    int listener_ = -1;
    std::array<int, kClients> clients_{};
    std::array<int, kClients> served_{};
    std::array<uint16_t, 65536> image_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<char> pending_;
    bool stopping_ = false;
    std::thread sender_;
};

// The server, its broadcaster, and eight blocking C clients that downloaded the (empty) project.
struct Rig {
    Rig() : thread(context, 0), broadcaster(context, thread.server())
    {
        qputenv("ZEMLOR_ROOT", root.path().toUtf8());
        context.offeredFiles.setArchive(root.path() + "/Taverlin.vn6");
        thread.start();
        for (int &fd : clients) {
            fd = bench_support::connectTo(thread.server().serverPort());
            char reply[2 + 16];
            const uint16_t start[] = {0xC8C8, 0xC8C8};
            const uint16_t emptyChunk[] = {0xCECE, 0};
            bench_support::writeAll(fd, reinterpret_cast<const char *>(start), sizeof start);
            bench_support::readExactly(fd, reply, 2 + 16);    // code 1 and "0|Taverlin.vn6" CR LF
            bench_support::writeAll(fd, reinterpret_cast<const char *>(emptyChunk), sizeof emptyChunk);
            bench_support::readExactly(fd, reply, 4);         // the transfer's end
        }
    }
    ~Rig()
    {
        for (int fd : clients)
            ::close(fd);
    }
    bool allReceive(std::size_t bytes) { return eachReceives(clients, bytes); }

    QTemporaryDir root;
    merlo::ServerContext context;
    merlo::ServerThread thread;
    merlo::Broadcaster broadcaster;
    std::array<int, kClients> clients{};
    CReference reference;
};

// Made on first use and taken down before the application object goes.
std::unique_ptr<Rig> theRig;

Rig &rig()
{
    if (!theRig) {
        theRig = std::make_unique<Rig>();
        qAddPostRoutine([] { theRig.reset(); });
    }
    return *theRig;
}

// Many blocks in flight: how many the server gets out to all eight per second, against the
// reference in the same iteration.
void BM_BroadcastBlocksToEightClients(benchmark::State &state)
{
    Rig &r = rig();
    const int batch = static_cast<int>(state.range(0));
    const std::size_t bytes = static_cast<std::size_t>(batch) * kFrameBytes;
    bench_support::PairedTiming timing("server", "c");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            r.broadcaster.Single_W_Register(0 + 256 * kBlockWords, i * kBlockWords);
        const bool ours = r.allReceive(bytes);
        const auto between = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            r.reference.broadcast(i * kBlockWords);
        const bool theirs = r.reference.allReceive(bytes);
        const auto end = std::chrono::steady_clock::now();
        if (!ours || !theirs) {
            state.SkipWithError("a client missed a block");
            break;
        }
        timing.add(state, std::chrono::duration<double>(between - start).count(), std::chrono::duration<double>(end - between).count());
    }
    timing.report(state);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_BroadcastBlocksToEightClients)->Arg(100)->Arg(1000)->UseManualTime();

// One poll step's reply from the simulated PLC, stored into the image and broadcast, until the
// last of the eight clients holds the whole frame.
void BM_PlcReplyToLastClient(benchmark::State &state)
{
    Rig &r = rig();
    outside::SimulatedPlc plc;
    plc.setReplyDelay(std::chrono::milliseconds(0));
    outside::PlcDriver driver([&](int, const outside::LinkSettings &s) { return plc.open(s); });
    driver.init(nullptr, nullptr);
    driver.link(1).linkInitialize(1, 6, 0, 0, 3, 0);
    std::vector<uint16_t> reply(kBlockWords);
    for (auto _ : state) {
        driver.link(1).readWords(100, kBlockWords, 3);
        driver.link(1).retakeWords(reply.data(), kBlockWords);
        r.context.words.writeBlock(0, 100, reply);
        r.broadcaster.Single_W_Register(0 + 256 * kBlockWords, 100);
        if (!r.allReceive(kFrameBytes)) {
            state.SkipWithError("a client missed the block");
            break;
        }
    }
}
BENCHMARK(BM_PlcReplyToLastClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
