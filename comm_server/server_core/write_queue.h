// The write queues of the two PLC links: what clients write, waiting for the link poller to send.
#pragma once

#include "comm_server/server_core/guarded.h"
#include "shell/registers/register_images.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace merlo {

enum class WriteKind : uint8_t { Word, Bit };

struct WriteEntry {
    static constexpr int kDataWords = 100;
    WriteKind kind = WriteKind::Word;
    uint16_t address = 0;
    uint8_t count = 0;
    uint8_t code = 0;   // the driver's write code
    std::array<uint16_t, kDataWords> data{};   // a bit write uses the first word
    uint8_t area = 0;   // the image area, 0..15, that the write goes to
    std::uint64_t client = 0;   // the connection that wrote it: a full queue is shared fairly by it

    bool sameRegisters(const WriteEntry &other) const
    {
        return kind == other.kind && area == other.area && address == other.address && count == other.count
            && code == other.code;
    }
    bool overlaps(const WriteEntry &other) const
    {
        const int span = kind == WriteKind::Bit ? 1 : count;
        const int otherSpan = other.kind == WriteKind::Bit ? 1 : other.count;
        return kind == other.kind && area == other.area && address < other.address + otherSpan
            && other.address < address + span;
    }
};

struct WriteQueue {
    static constexpr int kEntries = 30;
    uint8_t length = 0;     // entries 1..length are queued
    uint8_t position = 0;   // entries 1..position are sent
    std::array<WriteEntry, kEntries> entries{};   // entry n at index n - 1

    // When 30 unsent writes wait, a newer write of the registers the newest waiting write to them
    // writes takes that one's values, as it would overwrite them in the PLC anyway; otherwise the newest replaces the last of
    // them, and that one is returned so that the drop can be told.
    std::optional<WriteEntry> push(const WriteEntry &entry);
    // The values of waiting writes of that area overlapping the block replace the values read into
    // it: a read the PLC answered before those writes reached it must not undo them.
    void keepWaiting(WriteKind kind, int area, int address, std::span<uint16_t> block) const;
    void keepWaiting(WriteKind kind, int area, int address, std::span<uint8_t> block) const;
    // The poller's step: the next entry to send, or nothing, and the queue empty again, once all
    // are sent.
    std::optional<WriteEntry> takeNext();

private:
    std::optional<std::size_t> newestOfTheGreatestHolder(std::uint64_t writer) const;
};

// Write codes by area within the link: words 0, 2, 3; bits 0..4. Other areas have none.
std::optional<uint8_t> wordWriteCode(int area);
std::optional<uint8_t> bitWriteCode(int area);
// The area within the link whose writes go out with that code.
std::optional<int> writtenArea(WriteKind kind, uint8_t code);

class LinkWriteQueues {
public:
    // A word write of one of the 16 word areas. Area 1 and 9 are the server's own registers and
    // reach no PLC, and areas without a write code reach none either. A write longer than an
    // entry holds is queued as consecutive entries. Returns the number of entries queued.
    // Where image is given, the values are stored into it under the queue's lock, so that a poll
    // reply taken meanwhile sees the write both waiting and in the image. Writes a full queue
    // dropped for these are added to dropped.
    // client is the connection that writes.
    int queueWordWrite(int area, int address, std::span<const uint16_t> values,
                       registers::WordImage *image = nullptr, std::vector<WriteEntry> *dropped = nullptr,
                       std::uint64_t client = 0);
    // One bit of one of the 16 bit areas, whatever count the frame gave.
    bool queueBitWrite(int area, int address, int count, uint16_t value, registers::BitImage *image = nullptr,
                       std::vector<WriteEntry> *dropped = nullptr, std::uint64_t client = 0);

    // Link 1 or 2.
    Guarded<WriteQueue> &link(int number) { return number == 2 ? link2_ : link1_; }

private:
    Guarded<WriteQueue> link1_;
    Guarded<WriteQueue> link2_;
};

} // namespace merlo
