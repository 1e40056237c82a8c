/*
 * Compares each line's key with the last one kept and returns nothing on a match, only counting
 * it; the next different line brings that count out ahead of itself.
 */
#include "comm_server/link_pollers/repeated_lines.h"

#include "comm_server/server_core/log_funnel.h"

namespace merlo {

QStringList RepeatedLines::add(const QString &line, const QString &key)
{
    const QString &k = key.isEmpty() ? line : key;
    if (!line.isEmpty() && hasLast_ && k == last_) {
        ++repeats_;
        return {};
    }
    QStringList out;
    if (auto count = flush())
        out << *count;
    out << line;
    last_ = k;
    hasLast_ = !line.isEmpty();
    return out;
}

std::optional<QString> RepeatedLines::flush()
{
    if (repeats_ == 0)
        return std::nullopt;
    const QString line = QStringLiteral("... ") + groupedCount(repeats_) + QStringLiteral(" more");
    // last_ stays, so a run that goes on is counted from zero, not written anew.
    repeats_ = 0;
    return line;
}

} // namespace merlo
