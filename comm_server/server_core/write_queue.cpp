#include "comm_server/server_core/write_queue.h"

#include <algorithm>

namespace merlo {

void WriteQueue::push(const WriteEntry &entry)
{
    // Sent entries make room, so that a full queue drops only a write that was never sent.
    if (length == kEntries && position > 0) {
        std::move(entries.begin() + position, entries.begin() + length, entries.begin());
        length = static_cast<uint8_t>(length - position);
        position = 0;
    }
    if (length < kEntries)
        ++length;
    entries[static_cast<std::size_t>(length - 1)] = entry;
}

std::optional<WriteEntry> WriteQueue::takeNext()
{
    if (length > position) {
        ++position;
        return entries[static_cast<std::size_t>(position - 1)];
    }
    length = 0;
    position = 0;
    return std::nullopt;
}

std::optional<uint8_t> wordWriteCode(int area)
{
    switch (area) {
    case 0: return 16;
    case 2: return 102;
    case 3: return 103;
    default: return std::nullopt;
    }
}

std::optional<uint8_t> bitWriteCode(int area)
{
    switch (area) {
    case 0: return 5;
    case 1: return 108;
    case 2: return 109;
    case 3: return 110;
    case 4: return 111;
    default: return std::nullopt;
    }
}

int LinkWriteQueues::queueWordWrite(int area, int address, std::span<const uint16_t> values)
{
    if (area < 0 || area > 15)
        return 0;
    const auto code = wordWriteCode(area & 7);
    if (!code)
        return 0;
    int queued = 0;
    link(area < 8 ? 1 : 2).with([&](WriteQueue &queue) {
        for (std::size_t done = 0; done < values.size(); done += WriteEntry::kDataWords) {
            const std::size_t n = std::min<std::size_t>(WriteEntry::kDataWords, values.size() - done);
            WriteEntry entry{WriteKind::Word, static_cast<uint16_t>(address + static_cast<int>(done)),
                             static_cast<uint8_t>(n), *code, {}};
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(done), n, entry.data.begin());
            queue.push(entry);
            ++queued;
        }
    });
    return queued;
}

bool LinkWriteQueues::queueBitWrite(int area, int address, int count, uint16_t value)
{
    if (area < 0 || area > 15)
        return false;
    const auto code = bitWriteCode(area & 7);
    if (!code)
        return false;
    WriteEntry entry{WriteKind::Bit, static_cast<uint16_t>(address), static_cast<uint8_t>(count), *code, {}};
    entry.data[0] = value;
    link(area < 8 ? 1 : 2).with([&](WriteQueue &queue) { queue.push(entry); });
    return true;
}

} // namespace merlo
