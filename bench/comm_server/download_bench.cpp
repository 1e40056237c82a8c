// A 5 MiB project sent by the link server in the 2048-byte chunks a client asks for, one request
// at a time as Orvex's receiver asks, against the same requests answered by a plain blocking
// C server over a loopback socket pair, in one run.
#include "bench/support/blocking_socket.h"
#include "bench/support/paired_timing.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace bench_support;
using Clock = std::chrono::steady_clock;
constexpr int kProjectBytes = 5 * 1024 * 1024;
constexpr int kChunk = 2048;

// The chunk loop of a receiver: request n, read n, until the file is whole.
bool requestChunks(int fd, int size, std::vector<char> &buffer)
{
    for (int done = 0; done < size;) {
        const int n = std::min(kChunk, size - done);
        const char request[] = {'\xCE', '\xCE', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        if (!writeAll(fd, request, sizeof request) || !readExactly(fd, buffer.data(), static_cast<std::size_t>(n)))
            return false;
        done += n;
    }
    return true;
}

// Seconds for one download from the link server; negative when it failed.
double serverDownload(quint16 port)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return -1;
    std::vector<char> buffer(kChunk);
    const auto start = Clock::now();
    const char startCode[] = {'\xC8', '\xC8', '\xC8', '\xC8'};
    bool ok = writeAll(fd, startCode, sizeof startCode) && readExactly(fd, buffer.data(), 2);
    std::string line;
    for (char c = 0; ok && c != '\n';) {
        ok = readExactly(fd, &c, 1);
        line += c;
    }
    ok = ok && std::stoi(line) == kProjectBytes && requestChunks(fd, kProjectBytes, buffer)
        && readExactly(fd, buffer.data(), 4);   // the transfer's end
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    return ok ? seconds : -1;
}

// Seconds for the same requests answered by a blocking C server thread from memory.
double plainDownload(const std::vector<char> &project)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length) != 0) {
        ::close(listener);
        return -1;
    }
    std::thread server([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char request[4];
        for (std::size_t sent = 0; sent < project.size() && readExactly(fd, request, 4);) {
            const std::size_t n = static_cast<uint8_t>(request[2]) | (static_cast<uint8_t>(request[3]) << 8);
            if (!writeAll(fd, project.data() + sent, n))
                break;
            sent += n;
        }
        ::close(fd);
    });
    const int fd = connectTo(ntohs(at.sin_port));
    std::vector<char> buffer(kChunk);
    const auto start = Clock::now();
    const bool ok = fd >= 0 && requestChunks(fd, kProjectBytes, buffer);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (fd >= 0)
        ::close(fd);
    server.join();
    ::close(listener);
    return ok ? seconds : -1;
}

void BM_ServerDownloadAgainstPlainSocketPair(benchmark::State &state)
{
    QTemporaryDir root;
    QFile archive(root.filePath(QStringLiteral("Taverlin.vn6")));
    std::vector<char> project(kProjectBytes, 'x');
    if (!archive.open(QIODevice::WriteOnly) || archive.write(project.data(), kProjectBytes) != kProjectBytes) {
        state.SkipWithError("no archive");
        return;
    }
    archive.close();
    merlo::ServerContext context;
    context.offeredFiles.setArchive(archive.fileName());
    merlo::ServerThread network(context, 0);
    if (!network.start()) {
        state.SkipWithError("the server did not listen");
        return;
    }
    bench_support::PairedTiming timing("server", "plain");
    for (auto _ : state) {
        const double ours = serverDownload(network.server().serverPort());
        const double plain = plainDownload(project);
        if (ours < 0 || plain < 0) {
            state.SkipWithError("a download failed");
            return;
        }
        timing.add(state, ours, plain);
    }
    timing.report(state);
    network.stop();
}
BENCHMARK(BM_ServerDownloadAgainstPlainSocketPair)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
