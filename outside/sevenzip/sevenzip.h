// Stand-in for Sz.dll, the 7-Zip library: unpacks 7z archives through libarchive. It takes its
// work as structured arguments; the command-line text stays with the caller, for its log.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace outside::sevenzip {

enum class Command {
    ExtractKeepingPaths,   // "x"
    ExtractFlat,           // "e": every file lands in the output folder itself
};

// A 7-Zip wildcard, possibly with folder names; recursive masks match at any depth.
struct Mask {
    QString pattern;
    bool recursive = false;
};

// What one extraction may write at most. A project archive can come from a remote server, and a
// few kilobytes of archive can announce gigabytes of members.
struct ExtractLimits {
    uint64_t maxBytes = uint64_t{256} << 20;   // unpacked bytes of the selected files
    uint32_t maxMembers = 10000;               // selected files and folders
};

struct ExtractJob {
    Command command = Command::ExtractKeepingPaths;
    QString archive;
    QString outputFolder;        // created when missing
    std::vector<Mask> masks;     // a member is unpacked when any of them selects it
    ExtractLimits limits;
};

// Both count unpacked bytes of the selected members.
struct ProgressRecord {
    uint64_t total = 0;
    uint64_t done = 0;
};
// Answering false aborts the extraction.
using ProgressCallback = std::function<bool(const ProgressRecord &)>;

struct ExtractReport {
    // Its lower-cased form contains "error:" when anything failed and "operation aborted" when the
    // progress callback stopped the work. At most kReportLimit characters.
    QString text;
    // Members refused because they would land outside the output folder, are links or devices, or
    // have paths too long; only the first kRefusedListLimit are kept, refusedCount counts them all.
    QStringList refusedMembers;
    QStringList refusedReasons;   // beside refusedMembers, in words
    int refusedCount = 0;
    // Every other failure in words (a damaged member, a full disk, a limit passed), the first
    // kRefusedListLimit of them.
    QStringList failures;
};

inline constexpr qsizetype kReportLimit = 32767;
inline constexpr qsizetype kRefusedListLimit = 64;

// Never throws for a bad archive or a failing disk; both are reported in the text.
ExtractReport SevenZip(const ExtractJob &job, const ProgressCallback &progress);

} // namespace outside::sevenzip
