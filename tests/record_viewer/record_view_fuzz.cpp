// The viewer over any bytes: detection, the grid filled from them as either record kind in the
// format the first byte picks, and the curve chart planned over that grid with settings taken
// from the next bytes.
#include "record_viewer/record_view/binary_loading.h"
#include "record_viewer/record_view/curve_plot.h"
#include "record_viewer/record_view/file_detection.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace dabrin;

// Turns one fuzz input into both a record file and the settings of a chart, then runs loading and
// planning over them. Results are thrown away: the run looks for crashes and not for wrong values.
// The first byte chooses record kind and format, and the bytes after it serve twice, as file
// content and as settings. Positions past the end read as 0, so short inputs still give complete
// settings.
int pick(const uint8_t *data, size_t size, size_t at, int low, int high)
{
    const int byte = at < size ? data[at] : 0;
    // The remainder keeps the result within low and high: byte 250 with the range 8 to 255 gives 8
    // + 250 % 248 = 10.
    return low + byte % (high - low + 1);
}

ChartSettings settingsFrom(const uint8_t *data, size_t size)
{
    ChartSettings s;
    s.width = pick(data, size, 1, 8, 255) * 5;
    s.height = pick(data, size, 2, 8, 255) * 2;
    s.gridColumns = pick(data, size, 3, 0, 99);
    s.gridRows = pick(data, size, 4, 0, 99);
    s.noXInfo = pick(data, size, 5, 0, 1) == 1;
    s.xFont = pick(data, size, 6, 0, 9);
    s.yFont = pick(data, size, 7, 0, 9);
    s.decimals = pick(data, size, 8, 0, 3);
    s.labelCount = pick(data, size, 9, 2, 15);
    s.yMin = pick(data, size, 10, -128, 127) * 256;
    // The divisor starts at 1, so it cannot be zero. The upper limit may fall below yMin, which
    // the planning has to survive.
    s.yMax = (pick(data, size, 11, 0, 1) ? -1 : 1) * int64_t{999999999} / pick(data, size, 12, 1, 255);
    for (size_t k = 0; k < kCurves; ++k) {
        s.curves[k].mode = static_cast<CurveMode>(pick(data, size, 13 + k, 0, 3));
        s.curves[k].bufferPosition = pick(data, size, 18 + k, 0, 9);
        s.curves[k].zero = pick(data, size, 23 + k, -128, 127) * 256;
        // The factor can be zero or negative, so a curve's range may be empty or upside down.
        s.curves[k].full = s.curves[k].zero + pick(data, size, 28 + k, -3, 3) * 1000;
        s.curves[k].penWidth = pick(data, size, 33 + k, 0, 5);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte is read below without a further check, so an empty input has to leave here.
    if (size == 0)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    (void)detectFileKind(bytes);
    const auto format = static_cast<DisplayFormat>(data[0] % kDisplayFormats);
    RecordGrid grid;
    if (data[0] & 0x80) {
        setAlarmLayout(grid, Language::Chinese);
        (void)loadBinaryAlarms(grid, records::memorySource(bytes));
    } else {
        setBufferLayout(grid, format, ColumnTitles{}, Language::English);
        (void)loadBinaryBuffer(grid, records::memorySource(bytes), format);
    }
    const ChartSettings s = settingsFrom(data, size);
    // Row 0 holds the headings and is no record.
    const int records = grid.rowCount() - 1;
    // Tries the start, the middle and one position past the last record.
    for (const int position : {0, records / 2, records}) {
        const ChartView view{position, records - 1, takePageSize(pageSizeFor(s), records)};
        (void)planChart(s, grid, format, view);
    }
    const int first = firstRecordNumber(grid);
    (void)recordStamp(grid, first, first + records / 2);
    return 0;
}
