/*
 * Builds record file names by plain joining, so the folder text must bring its own separator; the
 * capacity decides between one fixed name and a name per day.
 */
#include "records/record_file/record_file_names.h"

#include <cstdint>
#include <cstdio>

namespace records {

std::string bufferFileName(std::string_view dataFolder, int buffer)
{
    return std::string(dataFolder) + "Buffer" + std::to_string(buffer) + ".db";
}

std::string dailyBufferFileName(std::string_view dataFolder, int buffer, int year, int month, int day)
{
    char date[40];
    // The precisions pad with zeros: buffer 3 on 2024-01-31 gives Buffer3_20240131.db, and a
    // buffer's daily names sort by date.
    std::snprintf(date, sizeof date, "_%.4d%.2d%.2d.db", year, month, day);
    return std::string(dataFolder) + "Buffer" + std::to_string(buffer) + date;
}

std::string bufferFileNameFor(std::string_view dataFolder, int buffer, uint32_t capacity, int year, int month,
                              int day)
{
    return capacity != 0 ? bufferFileName(dataFolder, buffer)
                         : dailyBufferFileName(dataFolder, buffer, year, month, day);
}

std::string alarmFileName(std::string_view dataFolder)
{
    return std::string(dataFolder) + "Alarm.db";
}

} // namespace records
