#include "comm_server/link_pollers/scheme_cleaning.h"

#include "comm_server/link_pollers/link_codes.h"

#include <algorithm>
#include <array>

namespace merlo {

namespace {

constexpr std::array<int, 23> kUnreadBitAreas{5, 5, 5, 5, 5, 5, 5, 5, 0, 3, 3, 3, 5, 2, 2, 2, 1, 4, 5, 5, 1, 5, 5};
constexpr int kSmallBlockProtocol = 19;
constexpr int kLink1Passes = 4;
constexpr int kLink2Passes = 2;

bool sameBlock(const ReadSchemeEntry &a, const ReadSchemeEntry &b)
{
    return a.kind == b.kind && a.area == b.area;
}

int endOf(const ReadSchemeEntry &e)
{
    return e.start + e.length;
}

// The last entry takes the removed one's place.
void removeAt(SchemeEntries &entries, std::size_t index)
{
    entries[index] = entries.back();
    entries.pop_back();
}

// Word area 1 is the server's own; areas without a read code would go out with whatever code
// the request before had, reading the wrong area into this one.
bool unread(const ReadSchemeEntry &e, std::optional<int> bitArea)
{
    if (!readCode(e.kind, e.area))
        return true;
    return e.kind == 1 && bitArea && e.area == *bitArea;
}

// A: a later block that starts after i and ends within i's reach widens i.
void mergeForward(SchemeEntries &entries, int protocol)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int limit = blockLimit(entries[i].kind, protocol);
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            ReadSchemeEntry &a = entries[i];
            const ReadSchemeEntry &b = entries[j];
            if (!sameBlock(a, b) || b.start <= a.start || endOf(b) > a.start + limit)
                continue;
            a.length = static_cast<uint16_t>(std::max<int>(a.length, endOf(b) - a.start));
            removeAt(entries, j);   // the moved entry is met in a later pass
        }
    }
}

// B: a later block that ends before i's end and starts within reach of it is taken into i.
void mergeBackward(SchemeEntries &entries, int protocol)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int limit = blockLimit(entries[i].kind, protocol);
        const int end = endOf(entries[i]);
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            ReadSchemeEntry &a = entries[i];
            const ReadSchemeEntry &b = entries[j];
            if (!sameBlock(a, b) || endOf(b) >= end || b.start < std::max(end - limit, 0))
                continue;
            if (b.start < a.start) {
                a.start = b.start;
                a.length = static_cast<uint16_t>(end - b.start);
            }
            removeAt(entries, j);
        }
    }
}

} // namespace

std::optional<int> unreadBitArea(int protocol)
{
    if (protocol < 0 || protocol >= static_cast<int>(kUnreadBitAreas.size()))
        return std::nullopt;
    return kUnreadBitAreas[static_cast<std::size_t>(protocol)];
}

int blockLimit(int kind, int protocol)
{
    const int bit = kind == 0 ? 0 : 1;
    return protocol == kSmallBlockProtocol ? bit * 140 + 20 : bit * 162 + 30;
}

void removeUnreadEntries(SchemeEntries &entries, int protocol)
{
    const auto bitArea = unreadBitArea(protocol);
    for (std::size_t i = 0; i < entries.size();) {
        if (unread(entries[i], bitArea))
            removeAt(entries, i);   // the moved entry is tested again
        else
            ++i;
    }
}

void splitLongEntries(SchemeEntries &entries, int protocol)
{
    SchemeEntries split;
    split.reserve(entries.size());
    for (const ReadSchemeEntry &e : entries) {
        const int limit = blockLimit(e.kind, protocol);
        int start = e.start;
        int left = e.length;
        do {
            const int n = std::min(left, limit);
            split.push_back(ReadSchemeEntry{e.kind, e.area, static_cast<uint16_t>(start), static_cast<uint16_t>(n)});
            start += n;
            left -= n;
        } while (left > 0);
    }
    entries = std::move(split);
}

void mergeEntries(SchemeEntries &entries, int protocol, int passes)
{
    for (int pass = 0; pass < passes && entries.size() > 1; ++pass) {
        mergeForward(entries, protocol);
        mergeBackward(entries, protocol);
    }
}

QStringList schemeLogLines(const SchemeEntries &entries)
{
    QStringList lines;
    for (const ReadSchemeEntry &e : entries)
        lines << QStringLiteral("%1 %2 %3 %4").arg(e.kind).arg(e.area).arg(e.start).arg(e.length);
    return lines;
}

CleanedScheme cleanLink1Scheme(SchemeEntries entries, const Link1SchemeInput &input)
{
    removeUnreadEntries(entries, input.protocol);
    splitLongEntries(entries, input.protocol);
    // In the extended ID mode an address names a station too, so neighbours may sit in two PLCs.
    if (!input.extendedId)
        mergeEntries(entries, input.protocol, kLink1Passes);
    if (input.alarm) {
        SchemeEntries alarm{ReadSchemeEntry{1, 0, input.alarm->address, input.alarm->count}};
        splitLongEntries(alarm, input.protocol);
        entries.insert(entries.end(), alarm.begin(), alarm.end());
    }
    CleanedScheme cleaned{std::move(entries), {QString(), QStringLiteral("Link1.Scheme")}};
    cleaned.log << schemeLogLines(cleaned.entries);
    return cleaned;
}

CleanedScheme cleanLink2Scheme(SchemeEntries entries, int protocol)
{
    QStringList log{QString(), QStringLiteral("Link2.Scheme")};
    log << schemeLogLines(entries) << QStringLiteral("--------");
    removeUnreadEntries(entries, protocol);
    splitLongEntries(entries, protocol);
    mergeEntries(entries, protocol, kLink2Passes);
    log << schemeLogLines(entries);
    return CleanedScheme{std::move(entries), std::move(log)};
}

} // namespace merlo
