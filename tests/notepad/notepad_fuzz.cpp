// A notepad file of any bytes, as Orvex reads it from the run folder: loaded through the bounded
// reader as its mark says, then saved and loaded again unchanged.
#include "screen_runtime/notepad/notepad_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A save syncs the file to disk: in memory that costs nothing, so the fuzzer stays fast.
    static const QString memory = QStringLiteral("/dev/shm");
    static const QTemporaryDir folder((QDir(memory).exists() ? memory : QDir::tempPath()) + QStringLiteral("/notepad-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString path = folder.filePath(QStringLiteral("BW_1.Txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    const auto loaded = notepad::LoadNotepadFile(path, platform::Language::English);
    if (!loaded || *loaded != notepad::DecodeNotepadText(bytes))
        std::abort();
    if (!notepad::SaveNotepadFile(path, *loaded))
        std::abort();
    const auto again = notepad::LoadNotepadFile(path, platform::Language::English);
    if (!again || *again != *loaded)
        std::abort();
    return 0;
}
