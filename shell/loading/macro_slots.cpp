/*
 * Fills a fixed set of slots with a project's macro files: the slot number gives the file name,
 * which is looked up, read within the size limit and asked for its count. A missing file is passed
 * over silently, a refused one leaves a note.
 */
#include "shell/loading/macro_slots.h"

#include "shell/archive/member_lookup.h"
#include "shell/loading/bounded_file.h"

#include <algorithm>

namespace project {

QString MacroFileName(int slot)
{
    switch (slot) {
    case 0:
        return QStringLiteral("Initial.bin");
    case 1:
        return QStringLiteral("Clock.bin");
    default:
        // Slot 2 is "Sub-macro #1.bin" and slot 17, the last, "Sub-macro #16.bin".
        return QStringLiteral("Sub-macro #%1.bin").arg(slot - 1);
    }
}

uint16_t DeclaredMacroCount(const QByteArray &file)
{
    if (file.size() < 6)
        return 0;
    // Low byte first: 05 02 is 517, which is then cut to 513. The casts keep bytes from 0x80 up
    // from turning negative.
    const int count = static_cast<uint8_t>(file[4]) | (static_cast<uint8_t>(file[5]) << 8);
    return static_cast<uint16_t>(std::min(count, kMacroSlotCapacity));
}

MacroSlotFiles ReadMacroFiles(const QString &folder, QStringList &notes, platform::Language language)
{
    MacroSlotFiles loaded;
    for (int slot = 0; slot < kMacroSlotCount; ++slot) {
        const QString path = shell::FindMember(folder, MacroFileName(slot));
        if (path.isEmpty())
            continue;
        auto file = ReadWholeFile(path, kMacroFileBufferSize, language);
        if (!file) {
            notes << QString::fromStdString(file.error().text);
            continue;
        }
        const auto index = static_cast<size_t>(slot);
        // Must come before the move, which takes the bytes away.
        loaded.MacroCounts[index] = DeclaredMacroCount(*file);
        loaded.files[index] = std::move(*file);
    }
    return loaded;
}

} // namespace project
