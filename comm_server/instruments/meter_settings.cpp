/*
 * Turns register writes into text commands for the instruments. A write is first copied into the
 * word image if asked; its address then selects the meter and the field, and the command is built
 * from the registers, not from the values passed in. The command goes into the meter's queue
 * without a line feed, which the poller adds on sending. SendInitialMeterSettings takes the same
 * path for registers that are already filled.
 */
#include "comm_server/instruments/meter_settings.h"

#include "comm_server/instruments/register_text.h"

namespace merlo {

namespace {

constexpr int kResistanceQueue = 3;
constexpr int kNominalOffset = 90;

// Both spellings occur in the range fields: the poller stores AUTO for the TH2817A and auto for
// the AT682.
bool isAuto(const std::string &text)
{
    return text == "auto" || text == "AUTO";
}

bool isResistanceSetting(int address)
{
    return address >= 3001 && address <= 3159;
}

} // namespace

// Queue and base agree with kMeterPorts: 2130 gives queue 2 and base 2000. Addresses 4000 .. 6999
// belong to no meter.
std::optional<SettingTarget> settingTarget(int address)
{
    if (address >= 0 && address < 4000)
        return SettingTarget{address / 1000, address / 1000 * 1000};
    if (address >= 7000 && address < 7500)
        return SettingTarget{4, 7000};
    if (address >= 7500 && address < 8000)
        return SettingTarget{5, 7500};
    return std::nullopt;
}

void MeterSettings::writeMeterSetting(int area, int address, std::span<const uint16_t> values, bool copy)
{
    WriteMeterSetting(copy, area, address, values);
}

void MeterSettings::WriteMeterSetting(bool copy, int area, int address, std::span<const uint16_t> values)
{
    // Word area 9 is the second link's name for the same server registers.
    const bool meterArea = (area & 7) == kMeterArea;
    if (copy && meterArea)
        words_.writeBlock(kMeterArea, address, values);
    // Writes to PLC areas are no instrument settings, whatever their address.
    if (!metersOpen_ || !meterArea)
        return;
    if (isResistanceSetting(address)) {
        WriteResistanceMeterSetting(address);
        return;
    }
    const auto target = settingTarget(address);
    if (!target)
        return;
    // Only the exact first word of a field gives a command, so a block over several fields sends
    // just the one it starts at.
    const int offset = address - target->base;
    const auto command = meterCommand(*target, offset);
    if (!command)
        return;
    // One nominal serves the three meters of AUX1 .. AUX3.
    if (offset == kNominalOffset && target->queue <= 2) {
        for (int queue = 0; queue <= 2; ++queue)
            queues_.add(queue, *command);
        return;
    }
    queues_.add(target->queue, *command);
}

std::string MeterSettings::text(int address, int n) const
{
    return GetRegisterText(words_, address, n);
}

// A tolerance command carries both limits, so a write to either field sends the pair, lower limit
// first: offset 10 or 20 sends the texts at 20 and 10. A range of 10K becomes FUNC:IMP:RANG
// 10KOHM.
std::optional<std::string> MeterSettings::meterCommand(const SettingTarget &target, int offset) const
{
    const int e = target.base;
    // AUX1 .. AUX3 take the nominal, range and aperture from AUX1's registers; AUX5 and AUX6
    // have their own.
    const int shared = target.queue <= 3 ? 0 : e;
    switch (offset) {
    case 10:
    case 20: return "COMP:TOL:BIN1 " + text(e + 20, 6) + "," + text(e + 10, 6);
    case 30:
    case 40: return "COMP:TOL:BIN2 " + text(e + 40, 6) + "," + text(e + 30, 6);
    case 50:
    case 60: return "COMP:TOL:BIN3 " + text(e + 60, 6) + "," + text(e + 50, 6);
    case 80: return "COMParator:SLIM 0," + text(e + 80, 8);
    case 90: return "COMP:TOL:NOM " + text(shared + 90, 8);
    case 100: return "FUNC:IMP " + text(e + 100, 6);
    case 110: return "FREQ " + text(e + 110, 6);
    case 120: return "VOLT " + text(e + 120, 6);
    case 130: {
        const std::string range = text(shared + 130, 4);
        if (isAuto(range))
            return std::string("FUNC:IMP:RANG:AUTO ON");
        return "FUNC:IMP:RANG " + range + "OHM";
    }
    case 140: return "APER " + text(shared + 140, 6);
    default: return std::nullopt;
    }
}

void MeterSettings::WriteResistanceMeterSetting(int address)
{
    if (const auto command = resistanceCommand(address))
        queues_.add(kResistanceQueue, *command);
}

// The field is found by the remainder, so 3080 is field 80, while the text is read at the full
// address.
std::optional<std::string> MeterSettings::resistanceCommand(int address) const
{
    switch (address % 1000) {
    case 80: return "COMP:RES " + text(address, 8);
    case 120: return "VOLT " + text(address, 6);
    case 130: {
        const std::string range = text(address, 6);
        if (isAuto(range))
            return std::string("FUNC:RANG:AUTO on");
        return "FUNC:RANG " + range;
    }
    case 140: return "APER " + text(address, 6);
    case 150: return "STAT:" + text(address, 10);
    default: return std::nullopt;
    }
}

// Apart from ERR:SHAK, this queues nothing unless metersOpen_ is set. The nominal goes to three
// queues on each of three passes, so queue 0 gets 3 tolerances, 4 other settings and 3 nominals:
// 10 of its 30 slots.
void MeterSettings::SendInitialMeterSettings()
{
    for (int address : {10, 30, 50})
        WriteMeterSetting(false, kMeterArea, address);
    for (int e : {0, 1000, 2000})
        for (int offset : {80, 90, 100, 110, 120})
            WriteMeterSetting(false, kMeterArea, e + offset);
    queues_.add(kResistanceQueue, "ERR:SHAK on");
    WriteMeterSetting(false, kMeterArea, 3080);
    WriteMeterSetting(false, kMeterArea, 3120);
}

} // namespace merlo
