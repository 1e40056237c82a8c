#include "records/record_buffers/buffer_sampler.h"

#include "shell/registers/register_images.h"

namespace records {

uint32_t readTriggerWord(const registers::WordImage &words, uint16_t address)
{
    // A trigger address at the end of the area has no high word: it reads as 0.
    const uint32_t low = words.read(0, address);
    const uint32_t high = words.read(0, address + 1);
    return low | high << 16;
}

bool RecordBufferSampler::due(size_t index, const TRecordBufferEntry &entry, uint32_t triggerWord)
{
    if (entry.byTrigger()) {
        // A bit number past the word selects nothing, so such a buffer never samples.
        const uint32_t mask = entry.triggerBit < 32 ? uint32_t{1} << entry.triggerBit : 0;
        const uint32_t masked = triggerWord & mask;
        if (masked == lastTrigger_[index])
            return false;
        lastTrigger_[index] = masked;
        return masked != 0;
    }
    if (++ticks_[index] < static_cast<int64_t>(entry.period))
        return false;
    ticks_[index] = 0;
    return true;
}

void RecordBufferSampler::pass(const RecordBufferTable &table, uint32_t triggerWord, const Append &append)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].enabled || !due(i, table[i], triggerWord))
            continue;
        if (!append(static_cast<int>(i) + 1))
            return;
    }
}

} // namespace records
