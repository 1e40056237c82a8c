// Unpacking the project archive through the 7-Zip library; Orvex and Morvane share this routine.
#pragma once

#include "outside/sevenzip/sevenzip.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace shell {

enum class KeepPaths { No, Yes };   // "x" keeps the members' folders, "e" puts every file flat
enum class Recurse { No, Yes };

// The owner window's side of one extraction; any of the three may stay empty.
struct SevenZipOwner {
    // SevenZipProgress: total and done bytes; answering false aborts the extraction.
    std::function<bool(uint64_t total, uint64_t done)> progress;
    // Called for each member that was not written because it would land outside the output
    // folder, is a link or a device, or has too long a path (the first 64 of them), with why.
    std::function<void(const QString &member, const QString &reason)> refusedMember;
    // Called for each other failure, in words: a damaged member, a full disk, a limit passed.
    std::function<void(const QString &reason)> failure;
    // The command line, then the archiver's report.
    std::function<void(const QString &line)> log;
    // What the extraction may write at most.
    outside::sevenzip::ExtractLimits limits;
};

// The masks split at commas; an entry quoted at both ends loses its quotes; "*.*" when none is left.
QStringList SplitMasks(const QString &masks);

// The 7-Zip command line of an extraction, as it goes to the log.
QString SevenZipCommandLine(const QString &archive, const QStringList &masks, const QString &outputFolder,
                            KeepPaths keepPaths, Recurse recurse);

// From the archiver's report: 2 aborted, 1 an error, 0 success; case does not count.
int SevenZipResult(const QString &report);

// 0 success, 1 the archiver reported an error (a missing or damaged archive, a refused member),
// 2 aborted, 3 an exception.
int SevenZipExtract(const SevenZipOwner &owner, const QString &archive, const QString &masks,
                    const QString &outputFolder, KeepPaths keepPaths, Recurse recurse);

} // namespace shell
