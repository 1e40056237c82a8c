// Orvex's readers of record-buffer files: one record for a record table's row, the value
// conversions of the history trends, and a file's last-write time for the memo element.
#pragma once

#include "records/record_file/record_format.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace records {

// What a record table reads right after Buffer_GetDispInfo.
struct BufferDisplay {
    std::string date;                // 2024-01-31
    std::string time;                // 08:05:09
    std::array<int32_t, 12> data{};  // elements 2..11: values 1..10, unsigned; 0 and 1 unused

    bool operator==(const BufferDisplay &) const = default;
};

// Record index (0 = oldest) of the file at path. An index past the end reads the last record, so
// a file holding only its header reads the header as a record. nullopt (outputs unchanged) for a
// missing or unreadable file and for a negative index.
std::optional<BufferDisplay> Buffer_GetDispInfo(const std::filesystem::path &path, int32_t index);

// X multiplied n times by 10 in single precision, then rounded to the nearest integer, halves to
// the even neighbour. A value past the range of i32 is held at its end; NaN gives 0.
int32_t ScaleToInt(int32_t n, float x);
// Single-precision f rounded to the nearest integer, halves to the even neighbour, held in range.
int32_t roundToInt(float f);

// The last-write time of the file; nullopt for a missing file.
std::optional<std::filesystem::file_time_type> GetFileWriteTime(const std::filesystem::path &path);

} // namespace records
