/*
 * Answers from a cached comparison of the one-minute load average with the processor count.
 */
#include "platform/processor_load.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace platform {

bool processorLikelyFree()
{
    static const int processors = QThread::idealThreadCount();
    if (processors <= 1)
        return false;
    static std::atomic<long long> checkedAt{0};
    static std::atomic<bool> free{false};
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    long long last = checkedAt.load(std::memory_order_relaxed);
    // Zero means never checked; without that test, a clock still below 1000 ms would pass for a
    // recent check.
    if (last != 0 && now - last < 1000)
        return free.load(std::memory_order_relaxed);
    // Of several threads arriving together one wins the exchange and reads the load; the others
    // return the previous answer.
    if (checkedAt.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
        double load = 0;
        // With 4 processors a load of 2.9 counts as free and 3.0 does not; a failed reading counts
        // as busy.
        free.store(::getloadavg(&load, 1) == 1 && load < processors - 1, std::memory_order_relaxed);
    }
    return free.load(std::memory_order_relaxed);
}

} // namespace platform
