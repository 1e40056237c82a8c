// Frames held back while a file transfer runs, released one per 500 ms tick afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace link_client {

// Nine entries, numbered 1..9 as the link has always counted them. A tenth waiting frame
// overwrites entry 9; the first eight are kept.
class SendQueue {
public:
    static constexpr int kEntries = 9;
    static constexpr size_t kEntryBytes = 6022;

    // False, and nothing changes, for a frame longer than an entry. A frame that a tenth one
    // overwrites is handed to overwritten, when given, so that its loss can be told.
    bool push(std::span<const uint8_t> frame, std::vector<uint8_t> *overwritten = nullptr);

    // The next frame to write, or empty when every queued frame has left: the counters then
    // start again from 0.
    std::span<const uint8_t> takeNext();

    // Frames queued and not yet written.
    int waiting() const { return queued_ - sent_; }
    bool full() const { return queued_ == kEntries; }
    int queued() const { return queued_; }
    int sent() const { return sent_; }
    // Entry 1..9 as it stands.
    std::span<const uint8_t> entry(int number) const;

private:
    std::array<std::vector<uint8_t>, kEntries> entries_;
    int queued_ = 0;
    int sent_ = 0;
};

} // namespace link_client
