// Writes a device refused as busy, and so did not carry out, kept per register and coil so that
// the newest value of each address goes out again once its pause is over; a newer write to an
// address drops the kept one.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

namespace outside::modbus {

enum class WriteTable : uint8_t { Registers, Coils };

using KeptClock = std::chrono::steady_clock;

struct KeptBlock {
    int station = 0;
    WriteTable table = WriteTable::Registers;
    int address = 0;
    std::vector<uint16_t> values;   // coils: 0 or 1
    int resends = 0;                // how often these values went out again already
};

class KeptWrites {
public:
    // Registers and coils kept at most; a failed write past it is lost (and said so).
    static constexpr std::size_t kLimit = 4096;
    // A resent block carries at most what one Modbus write of registers does.
    static constexpr int kBlockRegisters = 123;

    // A newer write to these addresses is on its way: what is kept there would be older.
    void supersede(int station, WriteTable table, int address, int count);
    // The values of a failed write that had gone out again resends times already; false when some
    // did not fit and were dropped.
    bool keep(int station, WriteTable table, int address, std::span<const uint16_t> values, int resends = 0,
              KeptClock::time_point due = {});
    // A read of the device shows these values: a kept write whose value is among them has landed
    // (its reply only was lost or late) and goes out no more. The number of values dropped.
    std::size_t confirm(int station, WriteTable table, int address, std::span<const uint16_t> values);
    bool empty() const { return values_.empty(); }
    std::size_t size() const { return values_.size(); }
    // Everything kept, in address order as blocks of consecutive addresses (one coil each), and
    // nothing kept any more.
    std::vector<KeptBlock> takeAll();
    // The same for what is due by now; the rest stays kept.
    std::vector<KeptBlock> takeDue(KeptClock::time_point now);

private:
    using Key = std::tuple<int, WriteTable, int>;   // station, table, address
    struct Kept {
        uint16_t value;
        int resends;
        KeptClock::time_point due;
    };
    std::map<Key, Kept> values_;
};

} // namespace outside::modbus
