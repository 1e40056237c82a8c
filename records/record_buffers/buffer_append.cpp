/*
 * Carries out one coded command on a record buffer and publishes counts. AnnalsBuffer_Append()
 * splits the code into buffer number and flags, works out the path, deletes the file if asked,
 * makes sure one exists, and then either takes its count or appends a sample read from the word
 * image. Publishing is a separate step: the caller passes a count from the outcome to
 * publishRecordCount(), which writes it to the registers and returns the messages to post.
 */
#include "records/record_buffers/buffer_append.h"

#include "records/record_file/record_file_names.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"
#include "shell/registers/system_registers.h"

#include <algorithm>

namespace records {

namespace {

// Year, month and day stand in three successive words from here.
constexpr int kClockYear = registers::kLocalTime + 3;

std::array<uint16_t, kBufferValues> sampleValues(const registers::WordImage &words, uint16_t start)
{
    std::array<uint16_t, kBufferValues> values{};
    // Words past the end of the area read as 0.
    words.readBlock(0, start, values);
    return values;
}

Capacity capacityOf(const TRecordBufferEntry &entry)
{
    return {entry.capacity,
            entry.stopWhenFull != 0 ? Capacity::WhenFull::Refuse : Capacity::WhenFull::DropOldest};
}

} // namespace

BufferDate clockRegisterDate(const registers::WordImage &words)
{
    return {words.read(registers::kInternalArea, kClockYear), words.read(registers::kInternalArea, kClockYear + 1),
            words.read(registers::kInternalArea, kClockYear + 2)};
}

std::string bufferFilePath(const std::string &dataFolder, int buffer, const TRecordBufferEntry &entry,
                           const registers::WordImage &words)
{
    // Capacity 0 means one file per day. Its path changes with the clock registers, so it is
    // worked out on every call and must not be kept across midnight.
    if (entry.capacity != 0)
        return bufferFileName(dataFolder, buffer);
    const BufferDate date = clockRegisterDate(words);
    return dailyBufferFileName(dataFolder, buffer, date.year, date.month, date.day);
}

BufferAppendOutcome AnnalsBuffer_Append(uint8_t code, const RecordBufferTable &table, const BufferSite &site)
{
    BufferAppendOutcome out;
    // The mask strips the flags: 131 is 128 + 3, so it names buffer 3. The range check must come
    // before n - 1 indexes the table.
    const int n = code & 31;
    if (n < 1 || n > kRecordBufferCount) {
        out.error = RecordFileError{RecordFileError::Code::Missing, 0, "no record buffer " + std::to_string(n),
                                    "没有第 " + std::to_string(n) + " 号记录缓冲区"};
        return out;
    }
    out.buffer = n;
    const TRecordBufferEntry &entry = table[static_cast<size_t>(n - 1)];
    out.path = bufferFilePath(site.dataFolder, n, entry, site.words);
    // A failed delete is only noted; the command goes on with whatever file is there.
    if ((code & kClearFirst) != 0)
        out.clearFailed = !removeRecordFile(out.path);

    const auto existing = ensureRecordFile(out.path, RecordKind::Buffer);
    if (!existing) {
        out.error = existing.error();
        return out;
    }
    // The clear bit alone makes the code 32 or more, so clearing never appends: 131 deletes,
    // recreates and counts, while 3 appends.
    if (code >= kCountOnly) {
        out.count = *existing;
        return out;
    }
    const auto appended =
        appendBufferRecord(out.path, site.now, sampleValues(site.words, entry.startAddress), capacityOf(entry));
    if (!appended) {
        out.error = appended.error();
        return out;
    }
    out.appended = appended->appended;
    // A full file that refuses the sample leaves its tables' count as it was.
    if (out.appended)
        out.count = appended->count;
    return out;
}

std::vector<RecordCountMessage> publishRecordCount(int buffer, uint64_t count,
                                                   std::span<const RecordTableBinding> tables,
                                                   registers::WordImage &words)
{
    std::vector<RecordCountMessage> messages;
    // A count too large for 32 bits is held at the maximum, where a bare cast would wrap to a
    // small number.
    const auto count32 = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
    for (const RecordTableBinding &t : tables) {
        // A negative list index marks a binding with no table to tell, so it gets neither
        // registers nor a message.
        if (t.listIndex < 0 || t.buffer != buffer)
            continue;
        // 70000 is 0x11170: 4464 goes to countAddress and 1 to the word after it.
        words.write(registers::kInternalArea, t.countAddress, static_cast<uint16_t>(count32));
        words.write(registers::kInternalArea, t.countAddress + 1, static_cast<uint16_t>(count32 >> 16));
        messages.push_back({count32, t.listIndex});
    }
    return messages;
}

} // namespace records
