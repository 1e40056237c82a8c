/*
 * Decodes the station list from the extension settings frame and refuses it as a whole if the
 * count or an entry in use does not fit.
 */
#include "comm_server/server_core/station_list.h"

namespace merlo {

namespace {

// The frame starts at byte 192 of Extend.bin, so the count is at index 14 and the entries start at
// 16; 50 entries of 6 bytes end exactly at 316.
constexpr int kCountOffset = 206 - 192;
constexpr int kEntriesOffset = 208 - 192;
constexpr int kEntryBytes = 6;
constexpr int kWordsPerArea = 65101;

} // namespace

std::expected<StationList, QString> stationListFrom(std::span<const uint8_t, kExtendSettingsBytes> bytes)
{
    StationList list;
    list.count = bytes[kCountOffset];
    if (list.count > StationList::kEntries)
        return std::unexpected(QStringLiteral("station count %1").arg(list.count));
    for (int n = 0; n < StationList::kEntries; ++n) {
        const auto e = bytes.subspan(static_cast<std::size_t>(kEntriesOffset + kEntryBytes * n), kEntryBytes);
        StationEntry &entry = list.entries[static_cast<std::size_t>(n)];
        entry.station = e[0];
        entry.length = e[1];
        entry.source = static_cast<uint16_t>(e[2] | (e[3] << 8));
        entry.destination = static_cast<uint16_t>(e[4] | (e[5] << 8));
        // Destination 65100 with length 1 just fits, with length 2 it does not. Entries past the
        // count are decoded but not checked.
        if (n < list.count && entry.destination + entry.length > kWordsPerArea)
            return std::unexpected(QStringLiteral("station entry %1 at %2 length %3").arg(n + 1).arg(entry.destination).arg(entry.length));
    }
    return list;
}

} // namespace merlo
