/*
 * Reads one buffer record for display, and scales floats to integers. Failures to open, read or
 * decode come back as nullopt, and the numeric helpers hold their results within int32_t.
 */
#include "records/record_buffers/buffer_readers.h"

#include "records/record_file/record_file_reader.h"

#include <cmath>
#include <limits>
#include <system_error>

namespace records {

std::optional<BufferDisplay> Buffer_GetDispInfo(const std::filesystem::path &path, int32_t index)
{
    // Must precede the cast below, which would turn -1 into a huge index.
    if (index < 0)
        return std::nullopt;
    auto reader = RecordFileReader::open(path, RecordKind::Buffer, TagCheck::Skipped);
    if (!reader)
        return std::nullopt;
    const auto bytes = reader->recordOrLast(static_cast<uint64_t>(index));
    if (!bytes)
        return std::nullopt;
    const auto record = decodeBufferRecord(*bytes);
    if (!record)
        return std::nullopt;
    BufferDisplay out;
    out.date = recordDateText(record->time);
    out.time = recordTimeText(record->time);
    // The values start at place 2, so value 0 lands in data[2].
    for (size_t i = 0; i < kBufferValues; ++i)
        out.data[i + 2] = record->values[i];
    return out;
}

int32_t roundToInt(float f)
{
    if (std::isnan(f))
        return 0;
    // Halves to the even neighbour, whatever rounding mode the thread runs in.
    const double x = f;
    // floor() leaves rest in 0..1 for negatives too: 2.5 stays 2, 3.5 becomes 4, and -2.5 goes
    // from -3 to -2.
    double whole = std::floor(x);
    const double rest = x - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Converting an out-of-range double is undefined, so the limits, which also catch infinities,
    // come before the cast.
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// Rounds the magnitude and then restores the sign: -1.25 with n = 1 gives 12.5, then 12, then -12.
// A zero or negative n only rounds. The lowest result is -2147483647, so the negation cannot
// overflow.
int32_t ScaleToInt(int32_t n, float x)
{
    const bool negative = x < 0;
    float value = std::fabs(x);
    // Past 40 steps even the smallest non-zero float is beyond the range of i32.
    for (int32_t i = 0; i < n && i < 64; ++i)
        value = value * 10.0f;
    const int32_t magnitude = roundToInt(value);
    return negative ? -magnitude : magnitude;
}

// The error_code overload reports a missing file without throwing.
std::optional<std::filesystem::file_time_type> GetFileWriteTime(const std::filesystem::path &path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return time;
}

} // namespace records
