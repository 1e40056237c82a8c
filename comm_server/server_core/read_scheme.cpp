#include "comm_server/server_core/read_scheme.h"

namespace merlo {

namespace {

constexpr int kWordsPerArea = 65101;
constexpr int kServerBitsPerArea = 10001;

std::optional<QString> entryMisfit(const std::vector<ReadSchemeEntry> &entries, int link)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ReadSchemeEntry &e = entries[i];
        const int end = e.kind == 0 ? kWordsPerArea : kServerBitsPerArea;
        if (e.kind > 1 || e.area > 7 || e.start + e.length > end)
            return QStringLiteral("link %1 entry %2: %3 %4 %5 %6").arg(link).arg(i + 1).arg(e.kind).arg(e.area).arg(e.start).arg(e.length);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> schemeMisfit(const ReadSchemes &schemes)
{
    if (auto why = entryMisfit(schemes.link1, 1))
        return why;
    return entryMisfit(schemes.link2, 2);
}

} // namespace merlo
