// Extend.bin's record-buffer entries over any bytes, then one sampling pass for each four bytes
// after the twelve entries, read as that second's trigger word: a buffer that is off or was cut
// short never samples, a pass appends in buffer order, and a failed append ends the pass.
#include "records/record_buffers/buffer_sampler.h"
#include "records/record_buffers/buffer_settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace records;
    const std::span<const uint8_t> bytes(data, size);
    const RecordBufferSettings settings = parseRecordBufferSettings(bytes);
    if (settings.wholeEntries < 0 || static_cast<size_t>(settings.wholeEntries) > size / kRecordBufferEntrySize)
        __builtin_trap();
    const size_t table = kRecordBufferCount * kRecordBufferEntrySize;
    RecordBufferSampler sampler;
    size_t at = size > table ? table : size;
    int passes = 0;
    do {
        uint32_t word = 0;
        for (int i = 0; i < 4 && at < size; ++i)
            word |= uint32_t{bytes[at++]} << (8 * i);
        int last = 0;
        bool refused = false;
        sampler.pass(settings.table, word, [&](int buffer) {
            const auto &entry = settings.table[static_cast<size_t>(buffer - 1)];
            if (refused || buffer <= last || !entry.enabled || buffer > settings.wholeEntries)
                __builtin_trap();
            last = buffer;
            refused = buffer == 7;
            return !refused;
        });
    } while (at < size && ++passes < 4096);
    return 0;
}
