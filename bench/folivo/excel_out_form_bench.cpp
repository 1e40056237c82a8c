// Folivo's list jobs as the operator meets them: through the shown dialog TExcelOutFrm, with its
// record gauge, from the record file named in the request. Each iteration does the same job
// without the window too, so both see the same machine load: the list print preview of 100,000
// buffer records until page 1 is painted, and the Excel export of 100,001.
#include "bench/support/buffer_records.h"
#include "bench/support/paired_timing.h"
#include "list_export/excel/excel_export.h"
#include "list_export/excel_out_form.h"
#include "list_export/job/folivo_files.h"
#include "list_export/job/record_list.h"
#include "list_export/page_viewer.h"
#include "list_export/print_form.h"
#include "list_export/report/list_report.h"
#include "records/export_request/export_request_parse.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The request Orvex hands over for a list of 11 columns: the time, then the ten values.
records::ParsedExportRequest listRequest(const char *mode, const QString &file)
{
    QString text = QStringLiteral("OPExport#%1\r\nTank\r\n11\r\n%2\r\n0\r\n0\r\n").arg(QLatin1String(mode), file);
    text += QStringLiteral("000000\r\n00B0\r\nTime\r\n");
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("000000\r\n0036\r\nData%1\r\n").arg(i);
    return *records::parseExportRequest(text, [](const QString &) { return true; });
}

// A machine root of the benchmark's own holding the record file, and the dialog of the job on it,
// shown as the operator sees it before pressing OK.
struct ShownDialog {
    ShownDialog(const char *mode, size_t records)
    {
        qputenv("ZEMLOR_ROOT", root.path().toUtf8());
        file = bench_support::writeBufferFile(root.filePath(QStringLiteral("Buffer3.db")), records);
        form.emplace(listRequest(mode, file));
        form->show();
        QApplication::processEvents();
    }
    ~ShownDialog()
    {
        form.reset();
        qunsetenv("ZEMLOR_ROOT");
    }
    QTemporaryDir root;
    QString file;
    std::optional<folivo::TExcelOutFrm> form;
};

void PreviewThroughTheDialog(benchmark::State &state)
{
    ShownDialog shown("P1", static_cast<size_t>(state.range(0)));
    folivo::TExcelOutFrm &form = *shown.form;
    const QString &file = shown.file;
    bench_support::PairedTiming timing("dialog", "bare_job");
    const auto throughTheDialog = [&] {
        const auto start = Clock::now();
        folivo::TPrintFrm preview(form);
        preview.resize(900, 700);
        preview.show();
        benchmark::DoNotOptimize(preview.viewer()->grab().cacheKey());
        state.counters["pages"] = preview.viewer()->pageCount();
        return secondsSince(start);
    };
    const auto bareJob = [&] {
        const auto start = Clock::now();
        const folivo::FolivoJob job = form.job();
        folivo::ListRead read = folivo::readRecordList(file, job.request.recordKind);
        folivo::ListReport report(folivo::listReportSettings(job, QImage(), QDateTime::currentDateTime()),
                                  std::move(read.records));
        folivo::PageViewer viewer;
        viewer.resize(900, 660);
        viewer.setPages({[&] { return report.pageCount(); }, [&](int index) { return report.page(index); }});
        viewer.show();
        benchmark::DoNotOptimize(viewer.grab().cacheKey());
        return secondsSince(start);
    };
    for (auto _ : state) {
        timing.addInTurn(state, throughTheDialog, bareJob);
        // The caption keeps the count of each run; start each from the dialog's own.
        form.setWindowTitle(QStringLiteral(" Print"));
    }
    timing.report(state);
}

void ExportThroughTheDialog(benchmark::State &state)
{
    ShownDialog dialog("E1", static_cast<size_t>(state.range(0)));
    folivo::TExcelOutFrm &form = *dialog.form;
    const QString &file = dialog.file;
    bench_support::PairedTiming timing("dialog", "bare_job");
    const QString books = outside::excel::workbookFolder();
    const auto throughTheDialog = [&] {
        const auto start = Clock::now();
        form.WriteExcel(file, QStringLiteral("Tank"));
        const double took = secondsSince(start);
        QDir(books).removeRecursively();
        form.setWindowTitle(QStringLiteral("Export"));
        return took;
    };
    bool shown = true;
    const auto bareJob = [&] {
        const auto start = Clock::now();
        const folivo::ExcelExport bare =
            folivo::WriteExcel(form.job(), file, QStringLiteral("Tank"), outside::excel::createApplication);
        const double took = secondsSince(start);
        QDir(books).removeRecursively();
        shown = bare.outcome == folivo::ExcelOutcome::Shown;
        return took;
    };
    for (auto _ : state) {
        timing.addInTurn(state, throughTheDialog, bareJob);
        if (!shown) {
            state.SkipWithError("the export did not show its workbook");
            break;
        }
    }
    timing.report(state);
}

} // namespace

BENCHMARK(PreviewThroughTheDialog)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ExportThroughTheDialog)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
