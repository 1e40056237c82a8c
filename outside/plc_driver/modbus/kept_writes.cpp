#include "outside/plc_driver/modbus/kept_writes.h"

namespace outside::modbus {

void KeptWrites::supersede(int station, WriteTable table, int address, int count)
{
    const auto first = values_.lower_bound(Key{station, table, address});
    const auto last = values_.lower_bound(Key{station, table, address + count});
    values_.erase(first, last);
}

bool KeptWrites::keep(int station, WriteTable table, int address, std::span<const uint16_t> values)
{
    bool all = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Key key{station, table, address + static_cast<int>(i)};
        const auto it = values_.find(key);
        if (it != values_.end()) {
            it->second = values[i];
        } else if (values_.size() < kLimit) {
            values_.emplace(key, values[i]);
        } else {
            all = false;
        }
    }
    return all;
}

std::vector<KeptBlock> KeptWrites::takeAll()
{
    std::vector<KeptBlock> blocks;
    for (const auto &[key, value] : values_) {
        const auto &[station, table, address] = key;
        KeptBlock *last = blocks.empty() ? nullptr : &blocks.back();
        const bool joins = last && table == WriteTable::Registers && last->table == table && last->station == station
            && last->address + static_cast<int>(last->values.size()) == address
            && static_cast<int>(last->values.size()) < kBlockRegisters;
        if (joins)
            last->values.push_back(value);
        else
            blocks.push_back(KeptBlock{station, table, address, {value}});
    }
    values_.clear();
    return blocks;
}

} // namespace outside::modbus
