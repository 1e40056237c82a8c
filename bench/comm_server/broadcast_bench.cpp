// Eight registered clients on loopback read every broadcast; the server runs in its own thread as
// in the program. One block is 30 words, the largest a poller reads at once.
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kBlockWords = 30;
constexpr qint64 kFrameBytes = 2 * kBlockWords + 10;

void sendWords(QTcpSocket &socket, std::initializer_list<uint16_t> words)
{
    QByteArray bytes;
    for (uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
}

bool readExactly(QTcpSocket &socket, qint64 n)
{
    qint64 got = 0;
    char buffer[4096];
    while (got < n) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
            return false;
        const qint64 r = socket.read(buffer, std::min<qint64>(sizeof buffer, n - got));
        if (r < 0)
            return false;
        got += r;
    }
    return true;
}

// The server, its broadcaster, and eight clients that downloaded the (empty) project.
struct Rig {
    Rig() : thread(context, 0), broadcaster(context, thread.server())
    {
        qputenv("ZEMLOR_ROOT", root.path().toUtf8());
        context.offeredFiles.setArchive(root.path() + "/Taverlin.vn6");
        thread.start();
        for (auto &socket : clients) {
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, thread.server().serverPort());
            socket->waitForConnected(5000);
            sendWords(*socket, {0xC8C8, 0xC8C8});
            readExactly(*socket, 2 + 16);    // code 1 and "0|Taverlin.vn6" CR LF
            sendWords(*socket, {0xCECE, 0});
            readExactly(*socket, 4);         // the transfer's end
        }
    }
    bool allReceive(qint64 bytes)
    {
        for (auto &socket : clients) {
            if (!readExactly(*socket, bytes))
                return false;
        }
        return true;
    }

    QTemporaryDir root;
    merlo::ServerContext context;
    merlo::ServerThread thread;
    merlo::Broadcaster broadcaster;
    std::array<std::unique_ptr<QTcpSocket>, kClients> clients;
};

// Made on first use and taken down before the application object goes.
std::unique_ptr<Rig> theRig;

Rig &rig()
{
    if (!theRig)
        theRig = std::make_unique<Rig>();
    return *theRig;
}

// Many blocks in flight: how many the server gets out to all eight per second.
void BM_BroadcastBlocksToEightClients(benchmark::State &state)
{
    Rig &r = rig();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            r.broadcaster.Single_W_Register(0 + 256 * kBlockWords, i * kBlockWords);
        if (!r.allReceive(batch * kFrameBytes)) {
            state.SkipWithError("a client missed a block");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_BroadcastBlocksToEightClients)->Arg(100)->UseRealTime();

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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRig.reset();
    return 0;
}
