/*
 * Turns a binary record file into rows of a RecordGrid. The overloads taking a path only make a
 * byte source and pass it to the ones taking a source; these open a reader for their record kind
 * and let walk size the grid, fill it record by record and report the rows. The grid is not
 * touched until the reader has opened, which is why NotRecordFile leaves it unchanged. The caller
 * sets the columns first, since walk keeps the count it finds.
 */
#include "record_viewer/record_view/binary_loading.h"

#include "records/record_file/record_file_reader.h"

#include <algorithm>
#include <filesystem>

namespace dabrin {

namespace {

using records::RecordFileReader;

// A grid row count is an int; a file claiming more records than this is read up to here.
constexpr uint64_t kMaxGridRecords = 10'000'000;

// A null result stands for a source that could not be made; openTagged turns it into nullopt and
// so into NotRecordFile.
std::unique_ptr<records::RecordSource> fileBytes(const QString &path)
{
    auto source = records::fileSource(std::filesystem::path(path.toStdU16String()));
    return source ? std::move(*source) : nullptr;
}

std::optional<RecordFileReader> openTagged(std::unique_ptr<records::RecordSource> source, records::RecordKind kind)
{
    if (!source)
        return std::nullopt;
    auto reader = RecordFileReader::open(std::move(source), records::recordSize(kind), records::TagCheck::Required);
    if (!reader)
        return std::nullopt;
    return std::move(*reader);
}

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

void fillBufferRow(RecordGrid &grid, int row, const records::BufferRecord &record, DisplayFormat format)
{
    grid.setCell(0, row, QString::number(record.sequence));
    grid.setCell(1, row, text(records::recordDateText(record.time)));
    grid.setCell(2, row, text(records::recordTimeText(record.time)));
    RecordWords words{};
    std::copy(record.values.begin(), record.values.end(), words.begin());
    // Ten texts for the 16-bit formats, columns 3 to 12, or five for the 32-bit ones, columns 3 to
    // 7; the grid has to be laid out for the same format.
    const QStringList values = formatWords(words, format);
    for (int i = 0; i < values.size(); ++i)
        grid.setCell(3 + i, row, values[i]);
}

void fillAlarmRow(RecordGrid &grid, int row, const records::AlarmRecord &record)
{
    grid.setCell(0, row, QString::number(record.sequence));
    grid.setCell(1, row, text(records::recordStampText(record.time)));
    grid.setCell(2, row, QString::number(record.number));
    grid.setCell(3, row, QString::fromStdU16String(records::alarmText(record)));
}

template <typename Fill>
BinaryLoad walk(RecordGrid &grid, RecordFileReader &reader, const RowFilled &filled, Fill fill)
{
    const uint64_t count = std::min(reader.count(), kMaxGridRecords);
    // One row more than the records, for the titles in row 0. The cap keeps the cast within an
    // int.
    grid.resize(grid.columnCount(), static_cast<int>(count) + 1);
    int rows = 0;
    const auto result = reader.forEach([&](uint64_t index, std::span<const uint8_t> bytes) {
        if (index >= count)
            return false;
        const int row = static_cast<int>(index) + 1;
        fill(row, bytes);
        rows = row;
        // An empty std::function throws when called, and the default argument is empty.
        if (filled)
            filled(row);
        return true;
    });
    grid.setRecords(rows);
    // A capped file counts as ReadFailed even when no read went wrong: of 12,000,000 claimed
    // records 10,000,000 are shown, and the caller learns that some are absent.
    return result.error || count < reader.count() ? BinaryLoad::ReadFailed : BinaryLoad::Loaded;
}

} // namespace

BinaryLoad loadBinaryBuffer(RecordGrid &grid, const QString &path, DisplayFormat format, const RowFilled &filled)
{
    return loadBinaryBuffer(grid, fileBytes(path), format, filled);
}

BinaryLoad loadBinaryAlarms(RecordGrid &grid, const QString &path, const RowFilled &filled)
{
    return loadBinaryAlarms(grid, fileBytes(path), filled);
}

BinaryLoad loadBinaryBuffer(RecordGrid &grid, std::unique_ptr<records::RecordSource> source, DisplayFormat format,
                            const RowFilled &filled)
{
    auto reader = openTagged(std::move(source), records::RecordKind::Buffer);
    if (!reader)
        return BinaryLoad::NotRecordFile;
    return walk(grid, *reader, filled, [&](int row, std::span<const uint8_t> bytes) {
        fillBufferRow(grid, row, *records::decodeBufferRecord(bytes), format);
    });
}

BinaryLoad loadBinaryAlarms(RecordGrid &grid, std::unique_ptr<records::RecordSource> source,
                            const RowFilled &filled)
{
    auto reader = openTagged(std::move(source), records::RecordKind::Alarm);
    if (!reader)
        return BinaryLoad::NotRecordFile;
    return walk(grid, *reader, filled, [&](int row, std::span<const uint8_t> bytes) {
        fillAlarmRow(grid, row, *records::decodeAlarmRecord(bytes));
    });
}

} // namespace dabrin
