/*
 * Decodes the record-buffer table from little-endian project bytes. One reader runs through the
 * entries in order, and readEntry cuts each out whole before it decodes the fields.
 */
#include "records/record_buffers/buffer_settings.h"

#include "records/record_file/record_bytes.h"

#include <algorithm>
#include <optional>

namespace records {

namespace {

std::optional<TRecordBufferEntry> readEntry(ByteReader &in)
{
    // Takes 16 bytes or none, so the field reads below cannot run short: 1 + 2 + 1 + 2 + 1 + 4 + 1
    // + 4 = 16.
    const auto bytes = in.bytes(kRecordBufferEntrySize);
    if (!bytes)
        return std::nullopt;
    ByteReader entry(*bytes);
    TRecordBufferEntry e;
    e.enabled = *entry.u8() != 0;
    e.startAddress = *entry.u16();
    e.triggerMode = *entry.u8();
    e.triggerBit = *entry.u16();
    // Read all the same, so that capacity starts at byte 7.
    entry.u8();   // not used
    e.capacity = *entry.u32();
    e.stopWhenFull = *entry.u8();
    e.period = *entry.u32();
    return e;
}

} // namespace

bool RecordBufferSettings::anyEnabled() const
{
    return std::any_of(table.begin(), table.end(), [](const TRecordBufferEntry &e) { return e.enabled; });
}

RecordBufferSettings parseRecordBufferSettings(std::span<const uint8_t> extendBin)
{
    RecordBufferSettings settings;
    ByteReader in(extendBin);
    for (auto &entry : settings.table) {
        const auto read = readEntry(in);
        // 40 bytes give two entries; the 8 left over are not decoded.
        if (!read)
            break;
        entry = *read;
        ++settings.wholeEntries;
    }
    return settings;
}

} // namespace records
