// The export of a record grid of 100,000 records (13 columns, as the 16-bit formats show a record
// buffer) into a workbook file: Dabrin's export through the Excel stand-in against libxlsxwriter
// writing the same texts and numbers itself, row by row. The peak memory the export added is a
// counter too: the stand-in writes row by row, so it stays near that of one row.
#include "bench/support/paired_timing.h"
#include "record_viewer/excel_book/excel_workbook.h"
#include "record_viewer/record_view/grid_export.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

dabrin::RecordGrid gridOf(int records)
{
    dabrin::RecordGrid grid;
    grid.resize(13, records + 1);
    grid.setCell(0, 0, QStringLiteral("数据ID"));
    grid.setCell(1, 0, QStringLiteral("日期"));
    grid.setCell(2, 0, QStringLiteral("时间"));
    for (int c = 3; c < 13; ++c)
        grid.setCell(c, 0, QStringLiteral("数据%1").arg(c - 2));
    for (int r = 1; r <= records; ++r) {
        grid.setCell(0, r, QString::number(r));
        grid.setCell(1, r, QStringLiteral("2026-12-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
        grid.setCell(2, r, QStringLiteral("%1:%2:%3").arg(r / 3600 % 24, 2, 10, QLatin1Char('0'))
                               .arg(r / 60 % 60, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0')));
        for (int c = 3; c < 13; ++c)
            grid.setCell(c, r, QString::number((r * 7 + c * 131) % 65536));
    }
    grid.setRecords(records);
    return grid;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same sheet by libxlsxwriter alone: formats made once, texts as texts and values as numbers.
void writeDirectly(const dabrin::RecordGrid &grid, const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *title = workbook_add_format(book);
    format_set_font_name(title, "黑体");
    format_set_font_size(title, 11);
    format_set_border(title, LXW_BORDER_THIN);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *data = workbook_add_format(book);
    format_set_font_size(data, 10);
    format_set_font_color(data, 0x008000);
    format_set_border(data, LXW_BORDER_THIN);
    format_set_align(data, LXW_ALIGN_CENTER);
    format_set_align(data, LXW_ALIGN_VERTICAL_CENTER);
    worksheet_set_row(sheet, 0, 18, nullptr);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 1; c < grid.columnCount(); ++c) {
            const QString text = grid.cell(c, r);
            bool number = false;
            const double value = text.toDouble(&number);
            if (number && r > 0)
                worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c - 1), value, data);
            else
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c - 1),
                                       text.toUtf8().constData(), r == 0 ? title : data);
        }
    workbook_close(book);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void GridExport(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const dabrin::RecordGrid grid = gridOf(records);
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    bench_support::PairedTiming timing("stand_in", "libxlsxwriter");
    long addedKilobytes = 0;
    for (auto _ : state) {
        const long before = peakKilobytes();
        const auto start = Clock::now();
        const auto message = dabrin::exportGrid(grid, dabrin::Language::Chinese, dabrin::excelWorkbookOpener());
        const double ours = secondsSince(start);
        addedKilobytes = std::max(addedKilobytes, peakKilobytes() - before);
        if (message) {
            state.SkipWithError(message->text.toStdString().c_str());
            break;
        }
        const auto referenceStart = Clock::now();
        writeDirectly(grid, root.filePath(QStringLiteral("direct.xlsx")));
        const double reference = secondsSince(referenceStart);
        timing.add(state, ours, reference);
        // Each export takes the next free BookN: start each iteration from an empty folder.
        QDir(root.filePath(QStringLiteral("run/Dabrin"))).removeRecursively();
    }
    timing.report(state);
    state.counters["peak_added_MiB"] = static_cast<double>(addedKilobytes) / 1024;
    state.counters["rows"] = records + 1;
}

} // namespace

BENCHMARK(GridExport)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
