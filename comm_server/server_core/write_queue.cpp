#include "comm_server/server_core/write_queue.h"

#include <algorithm>
#include <tuple>

namespace merlo {

std::optional<WriteEntry> WriteQueue::push(const WriteEntry &entry)
{
    // The newest waiting write of the same registers, when no write after it touches them, lands
    // where this one would: it takes this one's values.
    for (std::size_t i = length; i-- > position;) {
        if (entries[i].sameRegisters(entry)) {
            entries[i].data = entry.data;
            entries[i].client = entry.client;
            return std::nullopt;
        }
        if (entries[i].overlaps(entry))
            break;
    }
    // Sent entries make room, so that a full queue drops only a write that was never sent.
    if (length == kEntries && position > 0) {
        std::move(entries.begin() + position, entries.begin() + length, entries.begin());
        length = static_cast<uint8_t>(length - position);
        position = 0;
    }
    if (length < kEntries) {
        ++length;
        entries[static_cast<std::size_t>(length - 1)] = entry;
        return std::nullopt;
    }
    const auto victim = newestOfTheGreatestHolder(entry.client);
    if (!victim)
        return entry;
    const WriteEntry dropped = entries[*victim];
    // The others keep their order; the new write is the newest of all.
    std::move(entries.begin() + static_cast<std::ptrdiff_t>(*victim) + 1, entries.end(),
              entries.begin() + static_cast<std::ptrdiff_t>(*victim));
    entries[kEntries - 1] = entry;
    return dropped;
}

// Of the client holding most waiting writes, the new one counted for its writer, the index of the
// newest; nothing when that is the new write itself. A tie goes against the writer, then against
// the client whose newest write is the latest, so that a single client's 31st write replaces its
// 30th.
std::optional<std::size_t> WriteQueue::newestOfTheGreatestHolder(std::uint64_t writer) const
{
    struct Holder {
        std::uint64_t client;
        int held = 0;
        std::optional<std::size_t> newest;
        auto rank(std::uint64_t w) const { return std::tuple(held + (client == w ? 1 : 0), client == w, newest); }
    };
    std::vector<Holder> holders{Holder{writer, 0, std::nullopt}};
    for (std::size_t i = position; i < length; ++i) {
        auto it = std::ranges::find(holders, entries[i].client, &Holder::client);
        if (it == holders.end())
            it = holders.insert(holders.end(), Holder{entries[i].client, 0, std::nullopt});
        ++it->held;
        it->newest = i;
    }
    const Holder &greatest = *std::ranges::max_element(
        holders, [writer](const Holder &a, const Holder &b) { return a.rank(writer) < b.rank(writer); });
    return greatest.newest;
}

namespace {

template <class Value>
void keepWaitingWrites(const WriteQueue &queue, WriteKind kind, int area, int address, std::span<Value> block)
{
    const int end = address + static_cast<int>(block.size());
    // In queue order, so that the newest waiting value of a register is the one kept.
    for (std::size_t i = queue.position; i < queue.length; ++i) {
        const WriteEntry &e = queue.entries[i];
        if (e.kind != kind || e.area != area)
            continue;
        const int count = kind == WriteKind::Bit ? 1 : e.count;
        const int from = std::max<int>(address, e.address);
        const int to = std::min<int>(end, e.address + count);
        for (int r = from; r < to; ++r) {
            const uint16_t value = e.data[static_cast<std::size_t>(r - e.address)];
            block[static_cast<std::size_t>(r - address)] = kind == WriteKind::Bit ? Value(value != 0) : static_cast<Value>(value);
        }
    }
}

} // namespace

void WriteQueue::keepWaiting(WriteKind kind, int area, int address, std::span<uint16_t> block) const
{
    keepWaitingWrites(*this, kind, area, address, block);
}

void WriteQueue::keepWaiting(WriteKind kind, int area, int address, std::span<uint8_t> block) const
{
    keepWaitingWrites(*this, kind, area, address, block);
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

std::optional<int> writtenArea(WriteKind kind, uint8_t code)
{
    const int areas = kind == WriteKind::Bit ? 5 : 4;
    for (int area = 0; area < areas; ++area) {
        if ((kind == WriteKind::Bit ? bitWriteCode(area) : wordWriteCode(area)) == code)
            return area;
    }
    return std::nullopt;
}

int LinkWriteQueues::queueWordWrite(int area, int address, std::span<const uint16_t> values,
                                    registers::WordImage *image, std::vector<WriteEntry> *dropped, std::uint64_t client)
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
                             static_cast<uint8_t>(n), *code, {}, static_cast<uint8_t>(area), client};
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(done), n, entry.data.begin());
            if (auto lost = queue.push(entry); lost && dropped)
                dropped->push_back(*lost);
            ++queued;
        }
        if (image)
            image->writeBlock(area, address, values);
    });
    return queued;
}

bool LinkWriteQueues::queueBitWrite(int area, int address, int count, uint16_t value, registers::BitImage *image,
                                    std::vector<WriteEntry> *dropped, std::uint64_t client)
{
    if (area < 0 || area > 15)
        return false;
    const auto code = bitWriteCode(area & 7);
    if (!code)
        return false;
    WriteEntry entry{WriteKind::Bit, static_cast<uint16_t>(address), static_cast<uint8_t>(count), *code, {},
                     static_cast<uint8_t>(area), client};
    entry.data[0] = value;
    link(area < 8 ? 1 : 2).with([&](WriteQueue &queue) {
        if (auto lost = queue.push(entry); lost && dropped)
            dropped->push_back(*lost);
        if (image)
            image->write(area, address, value != 0 ? 1 : 0);
    });
    return true;
}

} // namespace merlo
