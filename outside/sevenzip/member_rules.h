// Which members an extraction takes, and which it must refuse: the rules over member names alone.
#pragma once

#include "outside/sevenzip/sevenzip.h"

#include <QStringList>
#include <QStringView>

namespace outside::sevenzip {

// One name against one wildcard: '*' any run of characters, '?' one character, case-insensitive
// as on the file system the archives come from, and "*.*" takes every name, extension or not.
bool WildcardMatches(QStringView pattern, QStringView name);

// The steps of a member path or a mask, split at '/' and at '\' (archives made on Windows may
// carry either); empty steps and "." are dropped, ".." is kept for the caller to see.
QStringList SplitPath(QStringView path);

// The mask's steps match consecutive steps of the member's path, starting at the root, or at any
// depth when the mask is recursive. A selected folder brings everything inside it.
bool MaskSelects(const Mask &mask, const QStringList &memberSteps);
bool AnyMaskSelects(const std::vector<Mask> &masks, const QStringList &memberSteps);

enum class MemberKind { File, Folder, SymbolicLink, HardLink, Device, Unknown };

enum class Refusal {
    None,
    AbsolutePath,    // "/x", "\x", "C:x": would land wherever it names
    ParentStep,      // a ".." step
    Link,            // a link could point anywhere
    Special,         // a device, pipe or socket is no project file
    TooLong,         // a path the folder could never be emptied of again
};

// Member paths longer than these are refused: a name past the file system's step limit cannot be
// written, and a deep tree past the path limit could be written step by step but never removed by
// path again.
inline constexpr qsizetype kMaxStepBytes = 255;
inline constexpr qsizetype kMaxPathBytes = 1024;

// Whether a member may be written below the output folder.
Refusal CheckMember(QStringView rawPath, MemberKind kind);

// The refusal in words, for the report and the recent events.
QString RefusalText(Refusal refusal);

} // namespace outside::sevenzip
