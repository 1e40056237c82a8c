#include "shell/link_client/send_queue.h"

#include <algorithm>

namespace link_client {

bool SendQueue::push(std::span<const uint8_t> frame, std::vector<uint8_t> *overwritten)
{
    if (frame.size() > kEntryBytes)
        return false;
    // Entries already written make room first: only nine frames that all still wait make the
    // newest overwrite the last of them.
    if (sent_ > 0) {
        std::move(entries_.begin() + sent_, entries_.begin() + queued_, entries_.begin());
        queued_ -= sent_;
        sent_ = 0;
    }
    if (queued_ == kEntries && overwritten)
        *overwritten = std::move(entries_[kEntries - 1]);
    queued_ = std::min(queued_ + 1, kEntries);
    entries_[static_cast<size_t>(queued_ - 1)].assign(frame.begin(), frame.end());
    return true;
}

std::span<const uint8_t> SendQueue::takeNext()
{
    if (sent_ >= queued_) {
        queued_ = 0;
        sent_ = 0;
        return {};
    }
    ++sent_;
    return entries_[static_cast<size_t>(sent_ - 1)];
}

std::span<const uint8_t> SendQueue::entry(int number) const
{
    if (number < 1 || number > kEntries)
        return {};
    return entries_[static_cast<size_t>(number - 1)];
}

} // namespace link_client
