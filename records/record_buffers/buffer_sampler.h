// The 1 s sampling pass: which record buffers take a sample in this tick.
#pragma once

#include "records/record_buffers/buffer_settings.h"

#include <array>
#include <cstdint>
#include <functional>

namespace registers {
class WordImage;
}

namespace records {

// The trigger word: word area 0 at the address of project header bytes 64..65 is its low word,
// the next register its high word.
uint32_t readTriggerWord(const registers::WordImage &words, uint16_t address);

class RecordBufferSampler {
public:
    // Appends buffer n (1..12); false when the append failed, which ends the pass.
    using Append = std::function<bool(int buffer)>;

    // One pass over buffers 1..12 in order.
    void pass(const RecordBufferTable &table, uint32_t triggerWord, const Append &append);

    // The counters and trigger values outlive a new load of the settings.
    int32_t tickCounter(int buffer) const { return ticks_[static_cast<size_t>(buffer - 1)]; }
    uint32_t lastTrigger(int buffer) const { return lastTrigger_[static_cast<size_t>(buffer - 1)]; }

private:
    bool due(size_t index, const TRecordBufferEntry &entry, uint32_t triggerWord);

    std::array<int32_t, kRecordBufferCount> ticks_{};
    std::array<uint32_t, kRecordBufferCount> lastTrigger_{};
};

} // namespace records
