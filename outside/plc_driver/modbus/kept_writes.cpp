/*
 * Keeps refused values in a map sorted by station, table and address, so that a run of addresses
 * is one contiguous range. Superseding and confirming erase from such a range, and taking walks
 * the whole map once, joining neighbours into blocks. A taken value has left the map, so a resend
 * that fails again must be handed back through keep with its new count.
 */
#include "outside/plc_driver/modbus/kept_writes.h"

namespace outside::modbus {

void KeptWrites::supersede(int station, WriteTable table, int address, int count)
{
    const auto first = values_.lower_bound(Key{station, table, address});
    // The end is exclusive: address 10 with count 3 erases 10, 11 and 12.
    const auto last = values_.lower_bound(Key{station, table, address + count});
    values_.erase(first, last);
}

bool KeptWrites::keep(int station, WriteTable table, int address, std::span<const uint16_t> values, int resends,
                      KeptClock::time_point due)
{
    bool all = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Key key{station, table, address + static_cast<int>(i)};
        const auto it = values_.find(key);
        // An address already kept is overwritten even when the map is full, since that adds no
        // entry.
        if (it != values_.end()) {
            it->second = Kept{values[i], resends, due};
        } else if (values_.size() < kLimit) {
            values_.emplace(key, Kept{values[i], resends, due});
        } else {
            all = false;
        }
    }
    return all;
}

std::size_t KeptWrites::confirm(int station, WriteTable table, int address, std::span<const uint16_t> values)
{
    std::size_t dropped = 0;
    auto it = values_.lower_bound(Key{station, table, address});
    const auto last = values_.lower_bound(Key{station, table, address + static_cast<int>(values.size())});
    while (it != last) {
        const int offset = std::get<2>(it->first) - address;
        const uint16_t read = values[static_cast<std::size_t>(offset)];
        // Coils compare as on or off, so a read of 255 confirms a kept 1.
        const bool landed = table == WriteTable::Coils ? (read != 0) == (it->second.value != 0) : read == it->second.value;
        if (landed) {
            it = values_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::vector<KeptBlock> KeptWrites::takeAll()
{
    return takeDue(KeptClock::time_point::max());
}

std::vector<KeptBlock> KeptWrites::takeDue(KeptClock::time_point now)
{
    std::vector<KeptBlock> blocks;
    for (auto it = values_.begin(); it != values_.end();) {
        const auto &[station, table, address] = it->first;
        const Kept &kept = it->second;
        if (kept.due > now) {
            ++it;
            continue;
        }
        KeptBlock *last = blocks.empty() ? nullptr : &blocks.back();
        // Registers 10, 11 and 12 form one block only with equal resend counts, as a block carries
        // a single count. A skipped 11 that is not yet due also splits them.
        const bool joins = last && table == WriteTable::Registers && last->table == table && last->station == station
            && last->address + static_cast<int>(last->values.size()) == address
            && static_cast<int>(last->values.size()) < kBlockRegisters && last->resends == kept.resends;
        if (joins)
            last->values.push_back(kept.value);
        else
            blocks.push_back(KeptBlock{station, table, address, {kept.value}, kept.resends});
        it = values_.erase(it);
    }
    return blocks;
}

} // namespace outside::modbus
