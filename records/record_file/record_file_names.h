// Names of the record files in the data folder, whose text ends with a separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// "%sBuffer%d.db": a buffer with a capacity.
std::string bufferFileName(std::string_view dataFolder, int buffer);
// "%sBuffer%d_%.4d%.2d%.2d.db": one file per day for a buffer of capacity 0.
std::string dailyBufferFileName(std::string_view dataFolder, int buffer, int year, int month, int day);
// The file a buffer writes now: the date is that of the clock registers at the moment of access.
std::string bufferFileNameFor(std::string_view dataFolder, int buffer, uint32_t capacity, int year, int month,
                              int day);
std::string alarmFileName(std::string_view dataFolder);

} // namespace records
