/*
 * Copies a record file to a temporary file, reads that copy into memory and turns single records
 * into rows of text on demand. Reading a list runs from making the copy, through opening it as a
 * record source, to a walk that gathers the raw bytes into one buffer. The result owns those
 * bytes, so rows can still be built after the copy is gone.
 */
#include "list_export/job/record_list.h"

#include "records/record_file/record_file_reader.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace folivo {

namespace {

QString latin(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

ListRead readRecordSource(std::unique_ptr<records::RecordSource> source, records::RecordKind kind,
                          const ListProgress &progress)
{
    ListRead result;
    auto reader = records::RecordFileReader::open(std::move(source), records::recordSize(kind), records::TagCheck::Required);
    if (!reader) {
        result.outcome = ListReadOutcome::NotRecordFile;
        return result;
    }
    // Set before the walk, so a read that breaks off midway still counts as Read and is told apart
    // by the error alone.
    result.outcome = ListReadOutcome::Read;
    const uint64_t count = reader->count();
    if (progress.started)
        progress.started(count);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count * reader->recordSize()));
    // Records are appended without gaps, which is what lets recordBytes find record i at i times
    // the record size.
    const auto walk = reader->forEach([&](uint64_t index, std::span<const uint8_t> record) {
        bytes.insert(bytes.end(), record.begin(), record.end());
        if (progress.advanced)
            progress.advanced(index + 1);
        return true;
    });
    if (walk.error)
        result.error = latin(walk.error->text);
    result.records = RecordList(kind, std::move(bytes));
    return result;
}

namespace {

ListRead readCopy(const QString &copy, records::RecordKind kind, const ListProgress &progress)
{
    auto source = records::fileSource(copy.toStdString());
    if (!source)
        return {};
    return readRecordSource(std::move(*source), kind, progress);
}

} // namespace

records::RecordKind listRecordKind(uint8_t requestKind)
{
    return requestKind == 0 ? records::RecordKind::Buffer : records::RecordKind::Alarm;
}

// The count comes from the bytes held, not from the count the reader gave, so after a broken read
// it covers just the records gathered. The division leaves out a trailing part of a record.
RecordList::RecordList(records::RecordKind kind, std::vector<uint8_t> bytes)
    : kind_(kind), bytes_(std::move(bytes)), count_(bytes_.size() / records::recordSize(kind))
{
}

std::span<const uint8_t> RecordList::recordBytes(size_t index) const
{
    if (index >= count_)
        return {};
    const size_t size = records::recordSize(kind_);
    return std::span<const uint8_t>(bytes_.data() + index * size, size);
}

ListRow RecordList::row(size_t index) const
{
    if (index >= count_)
        return {};
    const std::span<const uint8_t> bytes = recordBytes(index);
    if (kind_ == records::RecordKind::Buffer)
        return bufferRow(*records::decodeBufferRecord(bytes));
    return alarmRow(*records::decodeAlarmRecord(bytes));
}

int RecordList::filledCells() const
{
    return kind_ == records::RecordKind::Buffer ? 1 + static_cast<int>(records::kBufferValues) : 3;
}

ListRow bufferRow(const records::BufferRecord &record)
{
    ListRow row;
    row[0] = latin(records::recordStampText(record.time));
    for (size_t i = 0; i < records::kBufferValues; ++i)
        row[i + 1] = QString::number(record.values[i]);
    return row;
}

ListRow alarmRow(const records::AlarmRecord &record)
{
    ListRow row;
    row[0] = latin(records::recordStampText(record.time));
    row[1] = QString::number(record.number);
    const std::u16string text = records::alarmText(record);
    row[2] = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    return row;
}

QString jobCopyPath(const QString &recordFile)
{
    const QFileInfo info(recordFile);
    const QString suffix = info.suffix();
    // The extra 1 takes the dot: for "Buffer3.db", 10 - 2 - 1 keeps the 7 characters of "Buffer3".
    // Only the last suffix goes, and a name without one is kept whole.
    const QString stem = suffix.isEmpty() ? recordFile : recordFile.left(recordFile.size() - suffix.size() - 1);
    return stem + QStringLiteral(".Temp");
}

std::optional<JobCopy> JobCopy::make(const QString &recordFile)
{
    if (recordFile.isEmpty() || !QFileInfo(recordFile).isFile())
        return std::nullopt;
    // A name of the job's own, made fresh: a ".Temp" left by a crashed job (or planted by
    // someone else) is never read in place of the record file, nor overwritten.
    const QString stem = jobCopyPath(recordFile).chopped(5);
    QTemporaryFile copy(stem + QStringLiteral(".XXXXXX.Temp"));
    // The QTemporaryFile would otherwise delete the file as make returns; JobCopy's destructor has
    // that duty instead.
    copy.setAutoRemove(false);
    if (!copy.open()) {
        copy.setFileTemplate(QDir::temp().filePath(QFileInfo(stem).fileName() + QStringLiteral(".XXXXXX.Temp")));
        if (!copy.open())
            return std::nullopt;
    }
    JobCopy job(copy.fileName());
    QFile source(recordFile);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Copied whole or not at all: a short copy would read as fewer records than the file holds.
    for (QByteArray chunk; !(chunk = source.read(1 << 16)).isEmpty();)
        if (copy.write(chunk) != chunk.size())
            return std::nullopt;
    // An empty chunk ends the loop at the end of the file and on a failed read alike, so the error
    // state tells them apart. The flush brings out a write failure that buffering has held back.
    if (source.error() != QFileDevice::NoError || !copy.flush())
        return std::nullopt;
    return job;
}

JobCopy::JobCopy(JobCopy &&other) noexcept : path_(std::move(other.path_))
{
    // An emptied path keeps the moved-from object's destructor from deleting the file its new
    // owner still needs.
    other.path_.clear();
}

JobCopy::~JobCopy()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

ListRead readJobCopy(const JobCopy &copy, uint8_t requestKind, const ListProgress &progress)
{
    return readCopy(copy.path(), listRecordKind(requestKind), progress);
}

ListRead readRecordList(const QString &recordFile, uint8_t requestKind, const ListProgress &progress)
{
    const auto copy = JobCopy::make(recordFile);
    if (!copy)
        return {};
    return readJobCopy(*copy, requestKind, progress);
}

QString recordCountSuffix(uint64_t count)
{
    return QStringLiteral(" - [%1]").arg(count);
}

} // namespace folivo
