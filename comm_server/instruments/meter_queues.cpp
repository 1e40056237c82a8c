#include "comm_server/instruments/meter_queues.h"

namespace merlo {

namespace {

bool validQueue(int queue)
{
    return queue >= 0 && queue < kMeterQueueCount;
}

} // namespace

void MeterCommandQueues::add(int queue, std::string command)
{
    if (!validQueue(queue))
        return;
    queues_.with([&](Queues &queues) {
        Queue &q = queues[static_cast<std::size_t>(queue)];
        if (q.count < kSlots)
            ++q.count;
        q.texts[q.count - 1u] = std::move(command);
    });
}

std::optional<std::string> MeterCommandQueues::takeNext(int queue)
{
    if (!validQueue(queue))
        return std::nullopt;
    return queues_.with([&](Queues &queues) -> std::optional<std::string> {
        Queue &q = queues[static_cast<std::size_t>(queue)];
        if (q.position >= q.count) {
            q.count = q.position = 0;
            return std::nullopt;
        }
        std::string command = std::move(q.texts[q.position++]);
        // Emptied at once, so that a command added next starts at slot 1 and is never lost
        // behind a full queue that was sent already.
        if (q.position >= q.count)
            q.count = q.position = 0;
        return command;
    });
}

int MeterCommandQueues::pending(int queue) const
{
    if (!validQueue(queue))
        return 0;
    return queues_.with([&](const Queues &queues) {
        const Queue &q = queues[static_cast<std::size_t>(queue)];
        return q.count - q.position;
    });
}

} // namespace merlo
