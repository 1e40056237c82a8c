// The macro files of a project, by slot: Initial.bin in slot 0, Clock.bin in slot 1 and
// "Sub-macro #n.bin" in slot n + 1.
#pragma once

#include "platform/interface_language.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace project {

inline constexpr int kMacroSlotCount = 18;
inline constexpr qint64 kMacroFileBufferSize = 1024 * 1024;
inline constexpr int kMacroSlotCapacity = 513;   // instructions per slot

QString MacroFileName(int slot);

// What a load leaves in the slots: each file as read, and the instruction count the file declares.
// Orvex then parses the files into the macro engine's slots, and each count becomes the number of
// instructions that could be read.
struct MacroSlotFiles {
    std::array<QByteArray, kMacroSlotCount> files{};
    std::array<uint16_t, kMacroSlotCount> MacroCounts{};   // 0: the slot is empty and never runs
};

// The count at bytes 4..5, at most the slot's capacity; 0 for a file too short to hold it.
uint16_t DeclaredMacroCount(const QByteArray &file);

// Every slot starts empty, so a slot whose file this project lacks never keeps an earlier
// project's macro. A file larger than the macro buffer is refused and its slot stays empty;
// each refusal adds a line to notes, in the language given.
MacroSlotFiles ReadMacroFiles(const QString &folder, QStringList &notes, platform::Language language);

} // namespace project
