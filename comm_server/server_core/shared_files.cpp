#include "comm_server/server_core/shared_files.h"

#include "platform/bounded_read.h"

#include <QFile>

#include <optional>

#include <sys/stat.h>

namespace merlo {

QByteArray SharedFiles::bytes(const QString &path, qint64 limit)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit)
        return {};
    // A save replaces a file by renaming a new one over it: a new inode, whatever its times say.
    const Identity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                            static_cast<std::int64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    const auto cached = files_.with([&](std::map<QString, Entry> &files) -> std::optional<QByteArray> {
        const auto it = files.find(path);
        if (it != files.end() && it->second.identity == identity)
            return it->second.bytes;
        return std::nullopt;
    });
    if (cached)
        return *cached;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QByteArray> got = platform::readAtMost(file, identity.size, limit);
    if (!got || file.error() != QFileDevice::NoError || got->size() > limit)
        return {};
    const QByteArray &read = *got;
    // A file that changed while it was read is sent as read, but not kept for the next session.
    if (read.size() != static_cast<qsizetype>(identity.size))
        return read;
    files_.with([&](std::map<QString, Entry> &files) { files[path] = Entry{identity, read}; });
    return read;
}

} // namespace merlo
