// Fuzz entry: a record file's bytes (after one byte choosing buffer or alarm records) read as a
// list job reads them, laid out on every page of the list print and written into a workbook.
#include "list_export/job/record_list.h"
#include "list_export/report/list_report.h"
#include "outside/excel/excel.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <span>

// Fontconfig keeps its caches of the fonts it was asked about until the process ends; they are the
// library's, not ours, and the sanitizer build is told so.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The report lays its columns out by the texts' widths in the report font, which needs fonts.
void startFonts()
{
    static int argc = 1;
    static char name[] = "folivo_list_fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFonts();
    // Some five hundred records at most: one input stays well under a second.
    if (size < 1 || size > 16 * 1024)
        return 0;
    const auto kind = data[0] & 1 ? records::RecordKind::Alarm : records::RecordKind::Buffer;
    const auto read = folivo::readRecordSource(records::memorySource(std::span(data + 1, size - 1)), kind);
    folivo::ListReportSettings settings;
    settings.columns.assign(15, folivo::ListColumn{QStringLiteral("C"), 100, 0});
    const folivo::ListReport report(settings, read.records);
    for (int page = 0; page < report.pageCount(); ++page)
        (void)report.page(page);
    outside::excel::Worksheet sheet;
    for (size_t k = 0; k < read.records.size(); ++k) {
        const folivo::ListRow row = read.records.row(k);
        for (int column = 1; column <= read.records.filledCells(); ++column)
            sheet.setValue(static_cast<int>(k) + 3, column, row[static_cast<size_t>(column - 1)]);
    }
    // The workbook and the library's row files go to one folder in memory, made once: a folder
    // on disk made and removed per input cost more than the rest of the input.
    static const QString memory = QStringLiteral("/dev/shm");
    static const QTemporaryDir folder((QDir(memory).exists() ? memory : QDir::tempPath()) + QStringLiteral("/list-fuzz-XXXXXX"));
    if (!folder.isValid() || !outside::excel::writeXlsx(sheet, folder.filePath(QStringLiteral("book.xlsx"))))
        __builtin_trap();
    return 0;
}
