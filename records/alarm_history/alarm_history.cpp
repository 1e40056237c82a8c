#include "records/alarm_history/alarm_history.h"

#include "records/record_file/record_file_names.h"
#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"
#include "shell/registers/system_registers.h"

namespace records {

namespace {

std::expected<AppendResult, RecordFileError> appendEvent(const std::string &path, uint16_t value,
                                                         const AlarmSite &site)
{
    const uint32_t number = value % (uint32_t{site.alarmTextCount} + 1);
    // An event whose text line the project lacks is kept, with an empty text: the time and the
    // number still say what happened.
    const std::optional<std::u16string> text = site.text ? site.text(number) : std::nullopt;
    // The limit is the table's: without one on the screen the history grows, as it always did.
    // A full history drops its oldest twentieth at once, as the record buffers do, on the writer's
    // worker thread: a burst of alarms at the limit rewrites the 2.2 MB file once, beside the
    // appends, and no alarm waits for that copy.
    const Capacity capacity{site.tableShown ? kAlarmHistoryLimit : 0, Capacity::WhenFull::DropOldest};
    return appendAlarmRecord(path, site.now, static_cast<uint8_t>(number), text.value_or(std::u16string()),
                             capacity);
}

// The table's count register takes the low 16 bits; the count itself goes to WM_ALARMCOUNT.
uint64_t publish(const AlarmSite &site, registers::WordImage &words, uint64_t count)
{
    words.write(registers::kInternalArea, site.countAddress, static_cast<uint16_t>(count));
    return count;
}

} // namespace

AlarmAppendOutcome Alarm_Append(uint16_t value, const AlarmSite &site, registers::WordImage &words)
{
    AlarmAppendOutcome out;
    const std::string path = alarmFileName(site.dataFolder);
    if (value == kClearAlarmHistory)
        removeRecordFile(path);   // a history that is not there is cleared as well
    auto count = ensureRecordFile(path, RecordKind::Alarm);
    if (!count) {
        out.error = count.error();
        return out;
    }
    // A history that grew past the limit while no table was shown meets one: its newest events
    // stay. Past the limit while its oldest are being dropped it is not trimmed again: that would
    // wait for the copy, and its rename brings the history back within the limit.
    if (site.tableShown && *count > kAlarmHistoryLimit && !rollOverPending(path)) {
        const auto kept = keepNewestRecords(path, RecordKind::Alarm, kAlarmHistoryLimit);
        if (!kept) {
            out.error = kept.error();
            return out;
        }
        *count = *kept;
    }
    if (value != kAlarmCountOnly && value != kClearAlarmHistory) {
        const auto appended = appendEvent(path, value, site);
        if (!appended) {
            out.error = appended.error();
            return out;
        }
        out.appended = true;
        out.dropPending = appended->dropPending;
        *count = appended->count;
    } else {
        out.dropPending = rollOverPending(path);
    }
    if (!site.tableShown)
        return out;
    out.count = publish(site, words, *count);
    return out;
}

std::optional<uint64_t> Alarm_PublishDrop(const AlarmSite &site, registers::WordImage &words)
{
    const std::string path = alarmFileName(site.dataFolder);
    if (!completeRollOver(path) || !site.tableShown)
        return std::nullopt;
    const auto count = ensureRecordFile(path, RecordKind::Alarm);
    if (!count)
        return std::nullopt;
    return publish(site, words, *count);
}

std::optional<AlarmDisplay> Alarm_GetDispInfo(const std::filesystem::path &path, uint16_t index)
{
    auto reader = RecordFileReader::open(path, RecordKind::Alarm, TagCheck::Skipped);
    if (!reader)
        return std::nullopt;
    const auto bytes = reader->recordOrLast(index);
    if (!bytes)
        return std::nullopt;
    const auto record = decodeAlarmRecord(*bytes);
    if (!record)
        return std::nullopt;
    return AlarmDisplay{recordStampText(record->time), std::to_string(record->number), alarmText(*record)};
}

} // namespace records
