// A 5 MiB project received by the link's receiver thread, 2048 bytes per request, against the
// same bytes copied over one loopback socket into a file, in one run.
#include "bench/support/paired_timing.h"
#include "shell/link_client/link_socket.h"
#include "shell/link_client/tcp_receiver.h"
#include "tests/support/link_test_server/test_link_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using link_testing::TestLinkServer;

constexpr size_t kProjectBytes = 5 * 1024 * 1024;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for one download through the receiver; negative when it failed.
double chunkedDownload(const link_testing::Bytes &project, const QString &runFolder, registers::WordImage &words,
                       registers::BitImage &bits)
{
    TestLinkServer server;
    // The connect comes before the accept on one thread: the kernel completes a loopback handshake
    // for a listening socket by itself, so neither call waits for the other.
    auto socket = link_client::LinkSocket::connectTo("127.0.0.1", server.port(), std::chrono::seconds(5));
    if (!socket || !server.accept())
        return -1;
    // The setup takes bare pointers to state and idle, so both are declared before the receiver
    // and destroyed after it. The word and bit images belong to the caller.
    link_client::LinkState state;
    std::atomic<bool> idle{true};
    link_client::ReceiverSetup setup;
    setup.state = &state;
    setup.words = &words;
    setup.bits = &bits;
    setup.receiverIdle = &idle;
    setup.runFolder = runFolder;
    setup.recentEvent = [](const QString &) {};
    link_client::TTCPthread receiver(std::move(setup));
    receiver.AttachClient(*socket);
    receiver.Resume();

    // Connecting and starting the receiver stay outside the measured time.
    const auto start = Clock::now();
    const auto requests = server.serveFile("Project.7z", project, std::chrono::seconds(30));
    if (!requests)
        return -1;
    // The server having served the file does not mean the receiver is done with it; the time runs
    // until the receiver's own flag falls.
    while (state.fileTransferActive)
        std::this_thread::yield();
    return secondsSince(start);
}

// Seconds for the same bytes sent in one go and written to a file as they arrive.
double plainCopy(const link_testing::Bytes &project, const QString &path)
{
    TestLinkServer server;
    auto socket = link_client::LinkSocket::connectTo("127.0.0.1", server.port(), std::chrono::seconds(5));
    if (!socket || !server.accept())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const auto start = Clock::now();
    // Sending needs its own thread: 5 MiB can overfill the socket buffers, and a send on this
    // thread would then block with nobody reading.
    std::thread sender([&] { server.send(std::span<const uint8_t>(project)); });
    std::vector<uint8_t> buffer(64 * 1024);
    size_t received = 0;
    // The byte count ends the loop, as the connection stays open after the last byte. A failed
    // read leaves the count short, which the return turns into -1.
    while (received < project.size()) {
        const auto got = (*socket)->read(buffer);
        if (!got)
            break;
        // A read may fill only part of the buffer, so just the bytes received are written. At 64
        // KiB a read, 5 MiB takes at least 80 reads.
        file.write(reinterpret_cast<const char *>(buffer.data()), static_cast<qint64>(*got));
        received += *got;
    }
    // Closing flushes what QFile still buffers, so that cost falls inside the time taken next.
    file.close();
    const double seconds = secondsSince(start);
    // A std::thread destroyed while joinable ends the program, so the join comes before any
    // return.
    sender.join();
    return received == project.size() ? seconds : -1;
}

void BM_ChunkedDownloadAgainstPlainCopy(benchmark::State &state)
{
    QTemporaryDir run;
    const auto project = link_testing::patternedBytes(kProjectBytes);
    auto words = std::make_unique<registers::WordImage>();
    auto bits = std::make_unique<registers::BitImage>();
    bench_support::PairedTiming timing("chunked", "plain");
    for (auto _ : state) {
        const double chunkedNow = chunkedDownload(project, run.path(), *words, *bits);
        const double plainNow = plainCopy(project, run.filePath(QStringLiteral("plain.bin")));
        // A pair counts only when both sides succeeded; one failure ends the run without a report.
        if (chunkedNow < 0 || plainNow < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        timing.add(state, chunkedNow, plainNow);
    }
    state.counters["project_MiB"] = static_cast<double>(kProjectBytes) / (1024.0 * 1024.0);
    timing.report(state);
}

BENCHMARK(BM_ChunkedDownloadAgainstPlainCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
