// Filling the grid from Orvex's binary record files, through the bounded record-file reader.
#pragma once

#include "record_viewer/record_view/display_format.h"
#include "record_viewer/record_view/record_grid.h"

#include "records/record_file/record_file_reader.h"

#include <QString>

#include <functional>
#include <memory>

namespace dabrin {

// Told each grid row as soon as it holds its record (the dynamic load shows them one by one).
using RowFilled = std::function<void(int row)>;

enum class BinaryLoad {
    Loaded,      // every whole record is in the grid
    NotRecordFile,   // the file is gone, too short or its tag differs; the grid is as it was
    ReadFailed,  // the file ended early or could not be read on; the rows read stay
};

// One row per 32 bytes of the file, the header's becoming the title row; the layout and titles
// are the caller's. Columns 3.. hold the values in the format.
BinaryLoad loadBinaryBuffer(RecordGrid &grid, const QString &path, DisplayFormat format, const RowFilled &filled = {});
// One row per 112 bytes: number, stamp, alarm number, text.
BinaryLoad loadBinaryAlarms(RecordGrid &grid, const QString &path, const RowFilled &filled = {});

// The same over bytes from anywhere (the fuzzer's memory).
BinaryLoad loadBinaryBuffer(RecordGrid &grid, std::unique_ptr<records::RecordSource> source, DisplayFormat format,
                            const RowFilled &filled = {});
BinaryLoad loadBinaryAlarms(RecordGrid &grid, std::unique_ptr<records::RecordSource> source,
                            const RowFilled &filled = {});

} // namespace dabrin
