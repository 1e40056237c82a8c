/*
 * Turns the alarm bits or the alarm word into at most one new alarm event per tick, plus sound and
 * table requests. Tick picks the bit scan or the word scan by alarmPerBit and returns what it
 * wants done in an AlarmTick, so the caller does the logging and playing. Both scans set
 * NewestAlarm and soundCounter, which the sound step reads after them. Of the two, only the bit
 * scan keeps states and ActiveAlarms, where a state of 1 goes with one list entry.
 */
#include "shell/periodic/alarm_scan.h"

#include <algorithm>

namespace periodic {

namespace {

// A new alarm sounds in the tick it is found: the counter starts above any interval.
constexpr int kSoundAtOnce = 3000;

} // namespace

void AlarmScan::Clear()
{
    NewestAlarm = 0;
    ActiveAlarms.clear();
    // No list size equals -1, so the first bit scan with the table shown reports its count even
    // when that is 0.
    ActiveAlarmCount = -1;
    soundCounter = 0;
    states.fill(0);
}

AlarmTick AlarmScan::Tick(const AlarmInputs &in)
{
    AlarmTick tick;
    if (in.header.alarmMode == 0)
        return tick;
    if (in.header.alarmPerBit != 0)
        scanBits(in, tick);
    else
        scanWord(in, tick);
    if (in.header.alarmMode == 2 && NewestAlarm > 0)
        sound(in, tick);
    return tick;
}

void AlarmScan::scanBits(const AlarmInputs &in, AlarmTick &tick)
{
    int count = in.header.alarmCount;
    if (count > kAlarmStates) {
        if (reportedClamp_ != count)
            tick.clampedFrom = count;
        reportedClamp_ = count;
        count = kAlarmStates;
    }
    const int32_t base = shell::BitAddress(in.protocols, 0, in.header.alarmAddress, 0);
    bool anyActive = false;
    for (int i = 0; i < count; ++i) {
        const int64_t index = static_cast<int64_t>(base) + i;
        if (index < 0 || index >= in.bits.perArea())
            continue;
        const bool set = in.bits.read(0, static_cast<int>(index)) != 0;
        uint8_t &state = states[static_cast<size_t>(i)];
        if (set) {
            anyActive = true;
            if (state == 0) {
                // One new alarm per tick, so that each gets its own event and time.
                state = 1;
                NewestAlarm = i + 1;
                soundCounter = kSoundAtOnce;
                tick.append = static_cast<uint16_t>(i + 1);
                ActiveAlarms.push_back({static_cast<uint8_t>(i + 1), in.now.hour, in.now.minute, in.now.second});
                // Later bits wait for the next tick: with bits 2 and 5 newly on, alarm 3 is
                // reported now and alarm 6 in the following tick if still on.
                break;
            }
        } else if (state == 1) {
            state = 0;
            remove(i + 1);
        }
    }
    if (!anyActive)
        NewestAlarm = 0;
    const int active = static_cast<int>(ActiveAlarms.size());
    // ActiveAlarmCount moves only while the table is shown, so a change made while it was hidden
    // is reported once it appears.
    if (in.activeTableShown && active != ActiveAlarmCount) {
        ActiveAlarmCount = active;
        tick.activeTableItems = active;
    }
}

void AlarmScan::scanWord(const AlarmInputs &in, AlarmTick &tick)
{
    if (in.header.alarmAddress >= registers::kWordsPerArea)
        return;
    const int32_t value = in.words.read(0, in.header.alarmAddress);
    if (value == NewestAlarm)
        return;
    NewestAlarm = value;
    soundCounter = kSoundAtOnce;
    if (value > 0)
        tick.append = static_cast<uint16_t>(value);
}

void AlarmScan::sound(const AlarmInputs &in, AlarmTick &tick)
{
    // The interval comes from one header byte, so the limit is at most 2550 and 3000 passes at
    // once; an interval of 5 leaves 50 silent ticks between sounds.
    if (soundCounter < in.header.alarmSoundInterval * 10) {
        ++soundCounter;
        return;
    }
    soundCounter = 0;
    // With 10 texts alarm 10 plays sound 10 and alarm 11 wraps to 0; the max keeps the divisor at
    // 1 or more.
    tick.sound = NewestAlarm % (std::max(in.AlarmTextCount, 0) + 1);
}

void AlarmScan::remove(int number)
{
    const auto found = std::find_if(ActiveAlarms.begin(), ActiveAlarms.end(),
                                    [number](const ActiveAlarm &a) { return a.number == number; });
    if (found == ActiveAlarms.end())
        return;
    *found = ActiveAlarms.back();
    // The last entry fills the gap, so the list does not stay in order of arrival.
    ActiveAlarms.pop_back();
}

} // namespace periodic
