// Folivo's list print preview of 100,000 buffer records: from the records in memory until the
// first page is painted in the viewer, as the operator waits for it after the progress bar. The
// reference is what the column measuring cost when it measured every cell of every record. The
// memory the preview added (peak, and resident once it shows) are counters.
#include "bench/support/buffer_records.h"
#include "list_export/job/record_list.h"
#include "list_export/page_viewer.h"
#include "list_export/report/list_report.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPixmap>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr size_t kRecords = 100000;

folivo::RecordList recordsOf(size_t count)
{
    return folivo::RecordList(records::RecordKind::Buffer, bench_support::bufferRecordBytes(count));
}

folivo::ListReportSettings settings()
{
    folivo::ListReportSettings s;
    s.title = QStringLiteral("Tank");
    s.columns.push_back({QStringLiteral("Date"), 0xB0, 0});
    for (int i = 1; i <= 10; ++i)
        s.columns.push_back({QStringLiteral("Data%1").arg(i), 0x36, 0});
    s.footer = QStringLiteral("Tank  2026/12/17  20:03:46");
    return s;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_ListPrintPreviewToFirstPage(benchmark::State &state)
{
    const folivo::RecordList records = recordsOf(kRecords);
    const long peakBefore = peakKilobytes();
    const long residentBefore = residentKilobytes();
    long residentShown = 0;
    for (auto _ : state) {
        folivo::ListReport report(settings(), records);
        folivo::PageViewer viewer;
        viewer.resize(900, 700);
        viewer.setPages({[&] { return report.pageCount(); }, [&](int index) { return report.page(index); }});
        viewer.show();
        const QPixmap shown = viewer.grab();
        benchmark::DoNotOptimize(shown.cacheKey());
        residentShown = std::max(residentShown, residentKilobytes() - residentBefore);
        state.counters["pages"] = report.pageCount();
    }
    state.counters["peak_added_MiB"] = static_cast<double>(peakKilobytes() - peakBefore) / 1024;
    state.counters["resident_added_MiB"] = static_cast<double>(residentShown) / 1024;
}

// The measuring of before: every cell of every record formatted and measured.
void BM_MeasuringEveryCell(benchmark::State &state)
{
    const folivo::RecordList records = recordsOf(kRecords);
    const folivo::TextWidths widths(QStringLiteral("宋体"), 12);
    for (auto _ : state) {
        std::array<double, folivo::kDataTexts> widest{};
        for (size_t i = 0; i < records.size(); ++i) {
            const folivo::ListRow row = records.row(i);
            for (size_t k = 0; k < 11; ++k)
                widest[k] = std::max(widest[k], widths.of(row[k]));
        }
        benchmark::DoNotOptimize(widest);
    }
}

} // namespace

BENCHMARK(BM_ListPrintPreviewToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MeasuringEveryCell)->Unit(benchmark::kMillisecond)->Iterations(3);
