// Appending a sample to a record buffer's file, clearing it and publishing its count: what the
// sampler, the clear commands and the record tables ask of a buffer by one code.
#pragma once

#include "records/record_buffers/buffer_settings.h"
#include "records/record_file/record_file_error.h"
#include "records/record_file/record_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace registers {
class WordImage;
}

namespace records {

// Bits 0..4 name the buffer 1..12. With bits 5..7 clear a sample is appended; bit 7 deletes the
// file first; any code of 32 or more then only publishes the count.
inline constexpr uint8_t kCountOnly = 32;
inline constexpr uint8_t kClearFirst = 128;

struct BufferDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The date of a per-day file: the clock registers $8240..$8242, read at the moment of access.
BufferDate clockRegisterDate(const registers::WordImage &words);

// "%sBuffer%d.db" for a buffer with a capacity, else today's "%sBuffer%d_%.4d%.2d%.2d.db".
std::string bufferFilePath(const std::string &dataFolder, int buffer, const TRecordBufferEntry &entry,
                           const registers::WordImage &words);

struct BufferSite {
    std::string dataFolder;              // ends with a separator
    const registers::WordImage &words;   // area 0 gives the values, area 1 the date of per-day files
    RecordTime now;                      // local date and time of the append
};

struct BufferAppendOutcome {
    int buffer = 0;                      // 0 when the code names none of 1..12
    std::string path;
    bool clearFailed = false;            // bit 7 and the file could not be deleted (or was not there)
    // The count to publish; nullopt after an error and when a full file refused the sample.
    std::optional<uint64_t> count;
    bool appended = false;
    std::optional<RecordFileError> error;
};

BufferAppendOutcome AnnalsBuffer_Append(uint8_t code, const RecordBufferTable &table, const BufferSite &site);

// A record table of the shown screen: its list index, the buffer it shows (AreaFormat + 1) and
// the register of word area 1 that receives its count.
struct RecordTableBinding {
    int listIndex = -1;
    int buffer = 0;
    int countAddress = 0;
};

// WM_RECORDCOUNT for one table.
struct RecordCountMessage {
    uint32_t count = 0;
    int listIndex = -1;

    bool operator==(const RecordCountMessage &) const = default;
};

// Writes the count, low word first, into word area 1 for every table bound to the buffer; these
// writes stay in Orvex's image. The messages to post, one per such table.
std::vector<RecordCountMessage> publishRecordCount(int buffer, uint64_t count,
                                                   std::span<const RecordTableBinding> tables,
                                                   registers::WordImage &words);

} // namespace records
