// Dabrin as the operator meets it: through the shown main window TMainFrm, with its export gauge
// and the dynamic load's grid, against the same work of the record viewer without the window in
// the same iteration: the Excel export of a grid of 100,001 records and the load of its file.
#include "bench/support/buffer_records.h"
#include "bench/support/paired_timing.h"
#include "record_viewer/excel_book/excel_workbook.h"
#include "record_viewer/main_window.h"
#include "record_viewer/record_view/grid_export.h"
#include "record_viewer/record_view/record_viewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// The clock is read at the call, so callers take this value before any clean-up they want left
// out.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A shown main window whose environment points into a temporary folder. The folder must outlive
// it, so callers declare the QTemporaryDir first.
struct Window {
    explicit Window(const QTemporaryDir &root)
    {
        qputenv("ZEMLOR_ROOT", root.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", root.filePath(QStringLiteral("boxes.log")).toUtf8());
        // The frame is optional so that it can be constructed here, after both variables are set,
        // and not before the constructor's body.
        frame.emplace();
        frame->setWorkbookOpener(dabrin::excelWorkbookOpener());
        frame->show();
        // Handles the events that showing the window has queued, so that they do not fall into the
        // first measurement.
        QApplication::processEvents();
    }
    ~Window()
    {
        // Destroyed by hand while the variables still stand; as a plain member it would go only
        // after this body had unset them.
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
    window.frame->OpenFile(bench_support::writeBufferFile(root.filePath(QStringLiteral("Buffer1.db")), static_cast<size_t>(state.range(0))));
    // Both sides export this same grid, so the records are loaded once, outside the timing.
    const dabrin::RecordGrid &grid = window.frame->viewer().grid();
    const QString books = root.filePath(QStringLiteral("run/Dabrin"));
    bench_support::PairedTiming timing("window", "bare_export");
    bool exported = true;
    const auto throughTheWindow = [&] {
        const auto start = Clock::now();
        window.frame->BitBtn3Click();
        const double took = secondsSince(start);
        // Removed after the clock has been read, so that the next export does not find the books
        // of this one.
        QDir(books).removeRecursively();
        return took;
    };
    const auto bareExport = [&] {
        const auto start = Clock::now();
        const auto message = dabrin::exportGrid(grid, dabrin::Language::Chinese, dabrin::excelWorkbookOpener());
        const double took = secondsSince(start);
        QDir(books).removeRecursively();
        // exportGrid returns a message only on failure, so an empty result means the workbook was
        // written.
        exported = !message;
        return took;
    };
    for (auto _ : state) {
        timing.addInTurn(state, throughTheWindow, bareExport);
        if (!exported) {
            state.SkipWithError("the export did not write its workbook");
            // Leaves by break, not return, so the report and the row counter below are still
            // written.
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
    const QString file = bench_support::writeBufferFile(root.filePath(QStringLiteral("Buffer1.db")), static_cast<size_t>(state.range(0)));
    auto *dynamicLoad = window.frame->findChild<QAction *>(QStringLiteral("N7"));
    if (dynamicLoad == nullptr) {
        state.SkipWithError("no N7 action");
        return;
    }
    dynamicLoad->setChecked(true);
    // setChecked emits toggled but not triggered, so the click handler is called directly. It runs
    // once, before the first load.
    window.frame->N7Click();
    bench_support::PairedTiming timing("window", "bare_load");
    const auto throughTheWindow = [&] {
        const auto start = Clock::now();
        window.frame->OpenFile(file);
        const double took = secondsSince(start);
        // Comes after the time is taken, so this click is not part of the load's figure.
        window.frame->BitBtn2Click();
        return took;
    };
    const auto bareLoad = [&] {
        const auto start = Clock::now();
        // A new viewer for each load, its construction included in the time. Its destruction is
        // not: the return value is computed before the viewer goes out of scope.
        dabrin::RecordViewer viewer;
        benchmark::DoNotOptimize(viewer.open(file));
        return secondsSince(start);
    };
    for (auto _ : state)
        timing.addInTurn(state, throughTheWindow, bareLoad);
    timing.report(state);
}

} // namespace

// The argument is the record count that state.range(0) reads. With manual time, removing the books
// between exports does not enter the reported time.
BENCHMARK(ExportThroughTheWindow)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
// Five iterations, each a pair of one load through the window and one bare load of the same file.
BENCHMARK(DynamicLoadThroughTheWindow)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
