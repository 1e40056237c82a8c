// A 5 MiB project sent by the link server in the 2048-byte chunks a client asks for, against the same requests answered by a plain blocking
// C server process over a loopback socket pair, in one run: once with a blocking C client, once with
// Orvex's own receiver thread writing the files into a run folder, against the plain pair alone,
// against the plain pair writing its file too, and against a plain pair that asks its sockets
// again before it sleeps, as our two ends do.
#include "bench/support/blocking_socket.h"
#include "bench/support/paired_timing.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"
#include "tests/support/link_test_server/receiver_harness.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace bench_support;
using Clock = std::chrono::steady_clock;
constexpr int kProjectBytes = 5 * 1024 * 1024;
constexpr int kChunk = 2048;

// How the plain pair waits for each request and reply: asleep in a blocking read, or first asking
// the socket again for as long as the link server and Orvex's receiver do.
enum class Wait : uint8_t { Sleeping, AskingFirst };
constexpr auto kAskingTime = std::chrono::microseconds(100);

bool readAll(int fd, char *into, std::size_t n, Wait wait)
{
    if (wait == Wait::Sleeping)
        return readExactly(fd, into, n);
    const auto until = Clock::now() + kAskingTime;
    while (n > 0) {
        const auto got = ::recv(fd, into, n, Clock::now() < until ? MSG_DONTWAIT : 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (got > 0) {
            into += got;
            n -= static_cast<std::size_t>(got);
        }
    }
    return true;
}

// The chunk loop of a receiver: request n, read n, until the file is whole; with a file, each
// chunk is written into it as a C program would, through the library's buffer.
bool requestChunks(int fd, int size, std::vector<char> &buffer, std::FILE *into = nullptr, Wait wait = Wait::Sleeping)
{
    for (int done = 0; done < size;) {
        const int n = std::min(kChunk, size - done);
        const char request[] = {'\xCE', '\xCE', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        if (!writeAll(fd, request, sizeof request) || !readAll(fd, buffer.data(), static_cast<std::size_t>(n), wait))
            return false;
        if (into && std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), into) != static_cast<std::size_t>(n))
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

// The reference a download is set against: its name in the counters, the file its client writes
// (none when empty) and how both ends wait.
struct PlainPair {
    const char *name = "plain";
    QString file;
    Wait wait = Wait::Sleeping;
};

// Seconds for the same requests answered by a blocking C server process from memory; with a path,
// the client writes the file there as it arrives.
double plainDownload(const std::vector<char> &project, const PlainPair &pair)
{
    const QString &path = pair.file;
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
    // The server end is a process of its own, as a C server would be: the link server does not
    // share a process with Orvex either. The child touches no lock and allocates nothing: the
    // parent's threads are not there after the fork.
    const pid_t server = ::fork();
    if (server < 0) {
        ::close(listener);
        return -1;
    }
    if (server == 0) {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char request[4];
        for (std::size_t sent = 0; sent < project.size() && readAll(fd, request, 4, pair.wait);) {
            const std::size_t n = static_cast<uint8_t>(request[2]) | (static_cast<uint8_t>(request[3]) << 8);
            if (!writeAll(fd, project.data() + sent, n))
                break;
            sent += n;
        }
        ::close(fd);
        ::_exit(0);
    }
    const int fd = connectTo(ntohs(at.sin_port));
    std::vector<char> buffer(kChunk);
    const auto start = Clock::now();
    std::FILE *file = path.isEmpty() ? nullptr : std::fopen(QFile::encodeName(path).constData(), "wb");
    bool ok = fd >= 0 && (path.isEmpty() || file) && requestChunks(fd, kProjectBytes, buffer, file, pair.wait);
    if (file)
        ok = std::fclose(file) == 0 && ok;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (fd >= 0)
        ::close(fd);
    ::close(listener);
    int status = 0;
    while (::waitpid(server, &status, 0) < 0 && errno == EINTR) {
    }
    return ok ? seconds : -1;
}

// Seconds for one download from the link server into Orvex's receiver thread, with as many chunk
// requests in flight as Orvex keeps in both modes unless told; negative when it failed, took more
// than a minute or brought another size.
double receiverDownload(quint16 port, const QString &runFolder,
                        int chunksInFlight = link_client::TTCPthread::kChunksInFlight)
{
    link_testing::ReceiverHarness orvex(port, runFolder, chunksInFlight);
    const auto start = Clock::now();
    const bool done = orvex.download(std::chrono::minutes(1));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    orvex.close();
    const bool whole = QFile(runFolder + QStringLiteral("/Taverlin.vn6")).size() == kProjectBytes;
    return done && whole ? seconds : -1;
}

// The project in the program folder of a server listening on a free loopback port.
class ServedProject {
public:
    ServedProject() : project_(kProjectBytes, 'x'), network_(context_, 0) {}

    // A text saying what failed, or empty.
    const char *start()
    {
        QFile archive(root_.filePath(QStringLiteral("Taverlin.vn6")));
        if (!archive.open(QIODevice::WriteOnly) || archive.write(project_.data(), kProjectBytes) != kProjectBytes)
            return "no archive";
        archive.close();
        context_.offeredFiles.setArchive(archive.fileName());
        return network_.start() ? nullptr : "the server did not listen";
    }
    quint16 port() { return network_.server().serverPort(); }
    const std::vector<char> &bytes() const { return project_; }

private:
    QTemporaryDir root_;
    std::vector<char> project_;
    merlo::ServerContext context_;
    merlo::ServerThread network_;
};

// Our download and the plain pair's in each iteration, against one server for the whole run.
template <class Download>
void againstPlainPair(benchmark::State &state, const char *ours, Download download, const PlainPair &pair = {})
{
    ServedProject served;
    if (const char *failed = served.start()) {
        state.SkipWithError(failed);
        return;
    }
    bench_support::PairedTiming timing(ours, pair.name);
    for (auto _ : state) {
        const double oursNow = download(served.port());
        const double plain = plainDownload(served.bytes(), pair);
        if (oursNow < 0 || plain < 0) {
            state.SkipWithError("a download failed");
            return;
        }
        timing.add(state, oursNow, plain);
    }
    timing.report(state);
}

void BM_ServerDownloadAgainstPlainSocketPair(benchmark::State &state)
{
    againstPlainPair(state, "server", serverDownload);
}
BENCHMARK(BM_ServerDownloadAgainstPlainSocketPair)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// What an operator waits for, in panel and in client mode: Merlo_Server's link server sending to
// Orvex's receiver thread, which keeps its chunk requests in flight.
void BM_ServerToReceiverAgainstPlainSocketPair(benchmark::State &state)
{
    QTemporaryDir run;
    againstPlainPair(state, "pair", [&](quint16 port) { return receiverDownload(port, run.path()); });
}
BENCHMARK(BM_ServerToReceiverAgainstPlainSocketPair)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

// For scale: the receiver asking for one chunk at a time, as the plain pair does, so that both
// ends wait a round trip per chunk.
void BM_ReceiverOneRequestAtATimeAgainstPlainSocketPair(benchmark::State &state)
{
    QTemporaryDir run;
    againstPlainPair(state, "pair", [&](quint16 port) { return receiverDownload(port, run.path(), 1); });
}
BENCHMARK(BM_ReceiverOneRequestAtATimeAgainstPlainSocketPair)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16);

// The same, against a plain pair that also writes the file into the same folder: what the event
// loop and the receiver cost beyond the disk both must write to.
void BM_ServerToReceiverAgainstPlainPairWritingTheFile(benchmark::State &state)
{
    QTemporaryDir run;
    againstPlainPair(
        state, "pair", [&](quint16 port) { return receiverDownload(port, run.path()); },
        {"plainfile", run.filePath(QStringLiteral("plain.bin"))});
}
BENCHMARK(BM_ServerToReceiverAgainstPlainPairWritingTheFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

// The same, against a plain pair whose ends also ask their sockets again before they sleep: what
// the event loop, the frames and the receiver cost when both sides wait alike.
void BM_ServerToReceiverAgainstPlainPairAskingFirst(benchmark::State &state)
{
    QTemporaryDir run;
    againstPlainPair(
        state, "pair", [&](quint16 port) { return receiverDownload(port, run.path()); }, {"asking", {}, Wait::AskingFirst});
}
BENCHMARK(BM_ServerToReceiverAgainstPlainPairAskingFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace
