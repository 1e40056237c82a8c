// Any bytes as a BIFF workbook file, read through freexl as an import reads it from the disk.
#include "records/lookup_table/workbook_sheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // freexl reads a file, not memory: one in memory-backed storage when there is some.
    static const QString memory = QStringLiteral("/dev/shm");
    static const QTemporaryDir folder((QDir(memory).exists() ? memory : QDir::tempPath()) + QStringLiteral("/xls-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("book.xls"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)) != static_cast<qsizetype>(size))
            std::abort();
    }
    const auto sheet = lookup::readXlsSheet(path, lookup::Language::English);
    if (sheet) {
        size_t cells = 0;
        for (const auto &row : sheet->rows)
            cells += row.second.size();
        if (cells > lookup::kMaxCells)
            __builtin_trap();
    }
    return 0;
}
