// The alarm history: one record in Alarm.db for every alarm event, clearing, and the count that
// the alarm history table of the shown screen is given.
#pragma once

#include "records/record_file/record_file_error.h"
#include "records/record_file/record_format.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace registers {
class WordImage;
}

namespace records {

inline constexpr uint16_t kClearAlarmHistory = 0x8000;
inline constexpr uint16_t kAlarmCountOnly = 0;
// While an alarm history table is shown the history keeps at most this many events, dropping the
// oldest twentieth when it is full as the record buffers do; the file is never deleted for it. The
// drop is copied beside the appends, so alarms that come faster than that copy may take the
// history past the limit until the next alarm after it.
inline constexpr uint32_t kAlarmHistoryLimit = 20000;
// LParam of WM_ALARMCOUNT: the kind number of the alarm history table.
inline constexpr int kAlarmHistoryKind = 14;

// The text of alarm number n in the shown project language; nullopt when the list has no such line.
using AlarmTextLookup = std::function<std::optional<std::u16string>(uint32_t number)>;

struct AlarmSite {
    std::string dataFolder;   // ends with a separator
    RecordTime now;
    uint16_t alarmTextCount = 0;
    AlarmTextLookup text;
    // The alarm history table of the shown screen and its count register in word area 1.
    bool tableShown = false;
    int countAddress = 0;
};

struct AlarmAppendOutcome {
    std::optional<uint64_t> count;   // the count published to the table; nullopt: nothing published
    bool appended = false;
    std::optional<RecordFileError> error;
    // The drop of the oldest events is being copied beside the alarms: Alarm_PublishDrop publishes
    // the count again once it is done.
    bool dropPending = false;
};

// 0x8000 deletes the history, 0 only publishes the count, any other value appends the event of
// alarm value mod (alarm text count + 1). With a table shown the count goes to its register
// (low 16 bits) and is returned for WM_ALARMCOUNT.
AlarmAppendOutcome Alarm_Append(uint16_t value, const AlarmSite &site, registers::WordImage &words);

// Puts the drop of the oldest events in place once its copy is made, and then publishes the count
// the history holds, as Alarm_Append does: without it the table listed 20,001 rows over a history
// of 19,001 until the next alarm. nullopt while the copy is still being made, and with no table
// shown (the drop is put in place all the same).
std::optional<uint64_t> Alarm_PublishDrop(const AlarmSite &site, registers::WordImage &words);

// What the alarm history table reads for a row.
struct AlarmDisplay {
    std::string time;       // 2024-01-31/08:05:09
    std::string number;     // decimal
    std::u16string text;    // up to its first zero unit

    bool operator==(const AlarmDisplay &) const = default;
};

// Record index (0 = oldest); an index past the end reads the last record. nullopt (outputs
// unchanged) for a missing or unreadable file.
std::optional<AlarmDisplay> Alarm_GetDispInfo(const std::filesystem::path &path, uint16_t index);

} // namespace records
