// Client writes into word area 1 that are instrument settings become setting commands in the
// meter command queues; the initial settings are queued the same way when the meters open.
#pragma once

#include "comm_server/instruments/meter_queues.h"
#include "comm_server/server_core/seams.h"

#include <atomic>
#include <optional>
#include <string>

namespace registers {
class WordImage;
}

namespace merlo {

// Which queue a setting address reaches and where that instrument's registers start.
struct SettingTarget {
    int queue;
    int base;
};

// 0 .. 2999 reach AUX1 .. AUX3 and 3000 .. 3999 AUX4 by the thousand; AUX5 and AUX6 keep their
// registers at 7000 and 7500 and are reached from there; 4000 .. 6999 reach no instrument.
std::optional<SettingTarget> settingTarget(int address);

class MeterSettings : public MeterSettingSink {
public:
    MeterSettings(registers::WordImage &words, MeterCommandQueues &queues, const std::atomic<bool> &metersOpen)
        : words_(words), queues_(queues), metersOpen_(metersOpen)
    {
    }

    // From the client threads, for every register block a client writes.
    void writeMeterSetting(int area, int address, std::span<const uint16_t> values, bool copy) override;
    void WriteMeterSetting(bool copy, int area, int address, std::span<const uint16_t> values = {});
    void WriteResistanceMeterSetting(int address);
    void SendInitialMeterSettings();

private:
    std::string text(int address, int n) const;
    std::optional<std::string> meterCommand(const SettingTarget &target, int offset) const;
    std::optional<std::string> resistanceCommand(int address) const;

    registers::WordImage &words_;
    MeterCommandQueues &queues_;
    const std::atomic<bool> &metersOpen_;
};

} // namespace merlo
