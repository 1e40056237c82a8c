// The main of the link server's benchmarks: the event loop Merlo_Server chooses, then Qt's
// event machinery and the benchmarks.
#include "comm_server/server_core/server_thread.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    merlo::chooseServerEventLoop();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
