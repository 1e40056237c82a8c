/*
 * Checks read schemes against the size of the areas, either reporting the first entry that does
 * not fit or changing the entries until they do. Both ways go through link 1 before link 2 and
 * number entries from 1. After clipSchemes, schemeMisfit finds nothing to report.
 */
#include "comm_server/server_core/read_scheme.h"

namespace merlo {

namespace {

// Both sizes are exclusive ends: the last word is 65100 and the last bit 10000.
constexpr int kWordsPerArea = 65101;
constexpr int kServerBitsPerArea = 10001;

std::optional<QString> entryMisfit(const std::vector<ReadSchemeEntry> &entries, int link)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ReadSchemeEntry &e = entries[i];
        const int end = e.kind == 0 ? kWordsPerArea : kServerBitsPerArea;
        // The 16-bit start and length are added as int, so the sum cannot wrap: 65000 + 200 gives
        // 65200, which is past 65101 and is refused.
        if (e.kind > 1 || e.area > 7 || e.start + e.length > end)
            return QStringLiteral("link %1 entry %2: %3 %4 %5 %6").arg(link).arg(i + 1).arg(e.kind).arg(e.area).arg(e.start).arg(e.length);
    }
    return std::nullopt;
}

QString entryText(int link, std::size_t index, const ReadSchemeEntry &e)
{
    return QStringLiteral("link %1 entry %2: %3 %4 %5 %6").arg(link).arg(index + 1).arg(e.kind).arg(e.area).arg(e.start).arg(e.length);
}

void clipEntries(std::vector<ReadSchemeEntry> &entries, int link, QStringList &changes)
{
    std::vector<ReadSchemeEntry> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ReadSchemeEntry e = entries[i];
        const int end = e.kind == 0 ? kWordsPerArea : kServerBitsPerArea;
        // Starts at or past the end go here, so a block that is cut below keeps a length of at
        // least 1.
        if (e.kind > 1 || e.area > 7 || e.start >= end) {
            changes << entryText(link, i, e) + QStringLiteral(" left out");
            continue;
        }
        if (e.start + e.length > end) {
            // The text is made before the length changes, so it shows what was asked for. A word
            // block at 65000 of length 200 is cut to 101.
            changes << entryText(link, i, e) + QStringLiteral(" cut to length %1").arg(end - e.start);
            e.length = static_cast<uint16_t>(end - e.start);
        }
        kept.push_back(e);
    }
    entries = std::move(kept);
}

} // namespace

QStringList clipSchemes(ReadSchemes &schemes)
{
    QStringList changes;
    clipEntries(schemes.link1, 1, changes);
    clipEntries(schemes.link2, 2, changes);
    return changes;
}

std::optional<QString> schemeMisfit(const ReadSchemes &schemes)
{
    if (auto why = entryMisfit(schemes.link1, 1))
        return why;
    return entryMisfit(schemes.link2, 2);
}

} // namespace merlo
