// Dabrin as the operator meets it: through the shown main window TMainFrm, with its export gauge
// and the dynamic load's grid, against the same work of the record viewer without the window in
// the same iteration: the Excel export of a grid of 100,001 records and the load of its file.
#include "bench/support/paired_timing.h"
#include "record_viewer/excel_book/excel_workbook.h"
#include "record_viewer/main_window.h"
#include "record_viewer/record_view/grid_export.h"
#include "record_viewer/record_view/record_viewer.h"
#include "records/record_file/record_format.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString writeBufferFile(const QTemporaryDir &root, size_t count)
{
    std::vector<uint8_t> bytes = records::headerRecord(records::RecordKind::Buffer);
    for (size_t i = 0; i < count; ++i) {
        records::BufferRecord record{static_cast<uint32_t>(i),
                                     {2026, 12, static_cast<uint8_t>(1 + i % 28), static_cast<uint8_t>(i / 3600 % 24),
                                      static_cast<uint8_t>(i / 60 % 60), static_cast<uint16_t>(i % 60)},
                                     {}};
        for (size_t v = 0; v < record.values.size(); ++v)
            record.values[v] = static_cast<uint16_t>((i * 7 + v * 131) % 65536);
        const auto encoded = records::encodeBufferRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    const QString path = root.filePath(QStringLiteral("Buffer1.db"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

struct Window {
    explicit Window(const QTemporaryDir &root)
    {
        qputenv("ZEMLOR_ROOT", root.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", root.filePath(QStringLiteral("boxes.log")).toUtf8());
        frame.emplace();
        frame->setWorkbookOpener(dabrin::excelWorkbookOpener());
        frame->show();
        QApplication::processEvents();
    }
    ~Window()
    {
        frame.reset();
        qunsetenv("ZEMLOR_ROOT");
        qunsetenv("ZEMLOR_MESSAGE_LOG");
    }
    std::optional<dabrin::TMainFrm> frame;
};

void ExportThroughTheWindow(benchmark::State &state)
{
    QTemporaryDir root;
    Window window(root);
    window.frame->OpenFile(writeBufferFile(root, static_cast<size_t>(state.range(0))));
    const dabrin::RecordGrid &grid = window.frame->viewer().grid();
    const QString books = root.filePath(QStringLiteral("run/Dabrin"));
    bench_support::PairedTiming timing("window", "bare_export");
    bool exported = true;
    const auto throughTheWindow = [&] {
        const auto start = Clock::now();
        window.frame->BitBtn3Click();
        const double took = secondsSince(start);
        QDir(books).removeRecursively();
        return took;
    };
    const auto bareExport = [&] {
        const auto start = Clock::now();
        const auto message = dabrin::exportGrid(grid, dabrin::Language::Chinese, dabrin::excelWorkbookOpener());
        const double took = secondsSince(start);
        QDir(books).removeRecursively();
        exported = !message;
        return took;
    };
    bool windowFirst = true;
    for (auto _ : state) {
        // Each goes first in every other iteration: what the first one warms serves the second.
        const double ours = windowFirst ? throughTheWindow() : 0;
        const double reference = bareExport();
        timing.add(state, windowFirst ? ours : throughTheWindow(), reference);
        windowFirst = !windowFirst;
        if (!exported) {
            state.SkipWithError("the export did not write its workbook");
            break;
        }
    }
    timing.report(state);
    state.counters["rows"] = grid.rowCount();
}

void DynamicLoadThroughTheWindow(benchmark::State &state)
{
    QTemporaryDir root;
    Window window(root);
    const QString file = writeBufferFile(root, static_cast<size_t>(state.range(0)));
    auto *dynamicLoad = window.frame->findChild<QAction *>(QStringLiteral("N7"));
    if (dynamicLoad == nullptr) {
        state.SkipWithError("no N7 action");
        return;
    }
    dynamicLoad->setChecked(true);
    window.frame->N7Click();
    bench_support::PairedTiming timing("window", "bare_load");
    const auto throughTheWindow = [&] {
        const auto start = Clock::now();
        window.frame->OpenFile(file);
        const double took = secondsSince(start);
        window.frame->BitBtn2Click();
        return took;
    };
    const auto bareLoad = [&] {
        const auto start = Clock::now();
        dabrin::RecordViewer viewer;
        benchmark::DoNotOptimize(viewer.open(file));
        return secondsSince(start);
    };
    bool windowFirst = true;
    for (auto _ : state) {
        const double ours = windowFirst ? throughTheWindow() : 0;
        const double reference = bareLoad();
        timing.add(state, windowFirst ? ours : throughTheWindow(), reference);
        windowFirst = !windowFirst;
    }
    timing.report(state);
}

} // namespace

BENCHMARK(ExportThroughTheWindow)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(DynamicLoadThroughTheWindow)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
