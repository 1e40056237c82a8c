// Folivo's list jobs as the operator meets them: through the shown dialog TExcelOutFrm, with its
// record gauge, from the record file named in the request. Each iteration does the same job
// without the window too, so both see the same machine load: the list print preview of 100,000
// buffer records until page 1 is painted, and the Excel export of 100,001.
#include "bench/support/paired_timing.h"
#include "list_export/excel/excel_export.h"
#include "list_export/excel_out_form.h"
#include "list_export/job/folivo_files.h"
#include "list_export/job/record_list.h"
#include "list_export/page_viewer.h"
#include "list_export/print_form.h"
#include "list_export/report/list_report.h"
#include "records/export_request/export_request_parse.h"
#include "records/record_file/record_format.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A record buffer file of count records in the machine root, as Orvex writes it.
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
    const QString path = root.filePath(QStringLiteral("Buffer%1.db").arg(count));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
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

void showAndSettle(QWidget &window)
{
    window.show();
    QApplication::processEvents();
}

void PreviewThroughTheDialog(benchmark::State &state)
{
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    const QString file = writeBufferFile(root, static_cast<size_t>(state.range(0)));
    folivo::TExcelOutFrm form(listRequest("P1", file));
    showAndSettle(form);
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
    bool dialogFirst = true;
    for (auto _ : state) {
        // Each goes first in every other iteration: what the first one warms serves the second.
        const double ours = dialogFirst ? throughTheDialog() : 0;
        const double reference = bareJob();
        timing.add(state, dialogFirst ? ours : throughTheDialog(), reference);
        dialogFirst = !dialogFirst;
        // The caption keeps the count of each run; start each from the dialog's own.
        form.setWindowTitle(QStringLiteral(" Print"));
    }
    timing.report(state);
    qunsetenv("ZEMLOR_ROOT");
}

void ExportThroughTheDialog(benchmark::State &state)
{
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    const QString file = writeBufferFile(root, static_cast<size_t>(state.range(0)));
    folivo::TExcelOutFrm form(listRequest("E1", file));
    showAndSettle(form);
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
    bool dialogFirst = true;
    for (auto _ : state) {
        // Each goes first in every other iteration: what the first one warms serves the second.
        const double ours = dialogFirst ? throughTheDialog() : 0;
        const double reference = bareJob();
        timing.add(state, dialogFirst ? ours : throughTheDialog(), reference);
        dialogFirst = !dialogFirst;
        if (!shown) {
            state.SkipWithError("the export did not show its workbook");
            break;
        }
    }
    timing.report(state);
    qunsetenv("ZEMLOR_ROOT");
}

} // namespace

BENCHMARK(PreviewThroughTheDialog)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ExportThroughTheDialog)->Arg(100'001)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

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
