/*
 * Sorts a file by two independent signs, its leading bytes for the file kind and its name for the
 * content kind; the path overload reads the head and leaves the verdict to the span overload.
 */
#include "record_viewer/record_view/file_detection.h"

#include "records/record_file/record_format.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <string_view>

namespace dabrin {

namespace {

constexpr size_t kHeadBytes = 32;
constexpr std::string_view kSqliteStart = "SQLite";

} // namespace

FileKind detectFileKind(std::span<const uint8_t> head)
{
    if (records::hasRecordFileTag(head))
        return FileKind::RecordFile;
    if (head.size() >= kSqliteStart.size()
        && std::equal(kSqliteStart.begin(), kSqliteStart.end(), head.begin(),
                      [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; }))
        return FileKind::Sqlite;
    return FileKind::Invalid;
}

FileKind detectFileKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Invalid;
    std::array<uint8_t, kHeadBytes> head{};
    // A shorter file gives fewer bytes, and the span below covers just those, so the zero padding
    // is not taken for file content.
    const qint64 got = file.read(reinterpret_cast<char *>(head.data()), kHeadBytes);
    if (got <= 0)
        return FileKind::Invalid;
    return detectFileKind(std::span<const uint8_t>(head.data(), static_cast<size_t>(got)));
}

ContentKind contentKindForPath(const QString &path)
{
    // Without a separator both searches give -1, so cut + 1 is 0 and the whole path counts as the
    // name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1) == QStringLiteral("Alarm.db") ? ContentKind::Alarm : ContentKind::Buffer;
}

} // namespace dabrin
