// The alarm scan of the 100 ms tick: alarm bits or an alarm word of the PLC turned into alarm
// events, the list of active alarms and the alarm sound.
#pragma once

#include "shell/helpers/helpers.h"
#include "shell/project/project_header.h"
#include "shell/registers/register_images.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace periodic {

// The alarm-state table holds one byte per alarm bit.
inline constexpr int kAlarmStates = 101;

struct ActiveAlarm {
    uint8_t number = 0;     // 1..101
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    bool operator==(const ActiveAlarm &) const = default;
};

struct AlarmTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

// What one tick asks of the rest of the shell.
struct AlarmTick {
    std::optional<uint16_t> append;          // Alarm_Append of the alarm history
    std::optional<int> sound;                // play "A" + number + ".wav" of the run folder
    std::optional<int> activeTableItems;     // the shown active-alarm table's new item count
    std::optional<int> clampedFrom;          // the project's alarm count, cut to 101 (once per count)
};

struct AlarmInputs {
    const project::ProjectHeader &header;
    const registers::WordImage &words;
    const registers::BitImage &bits;
    shell::LinkProtocols protocols;
    int AlarmTextCount = 0;
    bool activeTableShown = false;
    AlarmTime now;
};

class AlarmScan {
public:
    AlarmTick Tick(const AlarmInputs &in);
    // The state at start: no alarms, the active count not yet shown.
    void Clear();

    int32_t NewestAlarm = 0;
    std::vector<ActiveAlarm> ActiveAlarms;
    int ActiveAlarmCount = -1;
    int soundCounter = 0;
    std::array<uint8_t, kAlarmStates> states{};

private:
    void scanBits(const AlarmInputs &in, AlarmTick &tick);
    void scanWord(const AlarmInputs &in, AlarmTick &tick);
    void sound(const AlarmInputs &in, AlarmTick &tick);
    void remove(int number);

    int reportedClamp_ = -1;
};

} // namespace periodic
