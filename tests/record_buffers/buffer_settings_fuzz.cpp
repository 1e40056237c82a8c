// Extend.bin's record-buffer entries over any bytes, and a few sampling passes over what they give.
#include "records/record_buffers/buffer_sampler.h"
#include "records/record_buffers/buffer_settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace records;
    const RecordBufferSettings settings = parseRecordBufferSettings(std::span(data, size));
    RecordBufferSampler sampler;
    int appended = 0;
    for (uint32_t word : {0u, 0xFFFFFFFFu, 0x00010000u, 0u})
        sampler.pass(settings.table, word, [&](int buffer) {
            appended += buffer;
            return buffer != 7;
        });
    (void)appended;
    return 0;
}
