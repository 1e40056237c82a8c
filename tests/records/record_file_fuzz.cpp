// The record-file reader over any bytes: the first byte picks the layout (0 names no layout).
#include "records/record_file/record_file_reader.h"

#include <cstddef>
#include <cstdint>

// Opens the bytes after the first one as a record file, with the tag check and without it. What
// opens is walked and decoded by its layout, then asked for records past the end; what does not
// open is passed over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace records;
    if (size == 0)
        return 0;
    // Sizes 1 and 7 belong to neither layout, so their records are walked but not decoded.
    const size_t layouts[] = {0, kBufferRecordSize, kAlarmRecordSize, 1, 7};
    const size_t recordSize = layouts[data[0] % std::size(layouts)];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    for (const TagCheck check : {TagCheck::Required, TagCheck::Skipped}) {
        auto reader = RecordFileReader::open(memorySource(bytes), recordSize, check);
        if (!reader)
            continue;
        reader->forEach([&](uint64_t, std::span<const uint8_t> record) {
            if (recordSize == kBufferRecordSize)
                (void)decodeBufferRecord(record);
            if (recordSize == kAlarmRecordSize)
                (void)alarmText(*decodeAlarmRecord(record));
            return true;
        });
        (void)reader->recordOrLast(UINT64_MAX);
        (void)reader->record(reader->count());
    }
    return 0;
}
