/*
 * Feeds bytes to a queue in pieces that fit its free room. The time-out runs from the last piece
 * taken, not from the start, so a long write may last longer than the time-out while it keeps
 * moving.
 */
#include "comm_server/serial_port/output_wait.h"

#include <algorithm>

namespace merlo {

int64_t writeWithin(OutputQueue &queue, std::span<const uint8_t> bytes, std::chrono::milliseconds timeout)
{
    int64_t written = 0;
    const auto size = static_cast<int64_t>(bytes.size());
    auto lastProgress = queue.now();
    while (written < size) {
        const int64_t room = queue.room();
        if (room > 0) {
            // 25 bytes with room for 10 each time go out as 10, 10 and 5.
            const int64_t chunk = std::min(room, size - written);
            const int64_t took = queue.write(bytes.subspan(static_cast<std::size_t>(written), static_cast<std::size_t>(chunk)));
            // A refused write is a failure like the time-out, never a count of bytes sent.
            if (took <= 0)
                return -written;
            written += took;
            lastProgress = queue.now();
            continue;
        }
        if (queue.now() - lastProgress > timeout)
            return -written;
        queue.waitForRoom(std::chrono::milliseconds(1));
    }
    return written;
}

} // namespace merlo
