// The six meter command queues (0 .. 5 for AUX1 .. AUX6), filled from the client threads and
// taken by the pollers in the main thread, all under one lock.
#pragma once

#include "comm_server/server_core/guarded.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace merlo {

inline constexpr int kMeterQueueCount = 6;

class MeterCommandQueues {
public:
    static constexpr int kSlots = 30;

    // The 31st command of a queue replaces its 30th. A queue number out of 0 .. 5 is dropped.
    void add(int queue, std::string command);
    // The next command not yet sent; the queue empties once all are taken.
    std::optional<std::string> takeNext(int queue);
    // Commands waiting.
    int pending(int queue) const;

private:
    struct Queue {
        uint8_t count = 0;
        uint8_t position = 0;
        std::array<std::string, kSlots> texts;   // slot 1 is texts[0]
    };
    using Queues = std::array<Queue, kMeterQueueCount>;
    Guarded<Queues> queues_;
};

} // namespace merlo
