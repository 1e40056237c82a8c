// Writing into a driver output queue of limited room, giving up when the queue makes no progress
// for longer than the output time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace merlo {

// What the write needs of the port: its free room, a write, a short wait for the queue to drain,
// and a clock.
class OutputQueue {
public:
    virtual ~OutputQueue() = default;
    virtual int64_t room() = 0;
    // Bytes the driver took, or a negative number when it refused the write.
    virtual int64_t write(std::span<const uint8_t> bytes) = 0;
    virtual void waitForRoom(std::chrono::milliseconds most) = 0;
    virtual std::chrono::milliseconds now() = 0;
};

// The number of bytes written; when the queue stays full past the time-out, or the driver
// refuses a write, the negated number written until then.
int64_t writeWithin(OutputQueue &queue, std::span<const uint8_t> bytes, std::chrono::milliseconds timeout);

} // namespace merlo
