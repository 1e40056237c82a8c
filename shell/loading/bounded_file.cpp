#include "shell/loading/bounded_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace project {

std::expected<QByteArray, FileError> ReadWholeFile(const QString &path, qint64 maxBytes)
{
    const std::string name = QFileInfo(path).fileName().toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(FileError{FileError::Unreadable, name + " cannot be read"});
    if (file.size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, name + " is larger than " + std::to_string(maxBytes) + " bytes"});
    // Read as far as the file goes and one byte past the limit, in pieces the size of what the
    // file says it holds: one read of the whole limit would make a buffer of it for every file.
    QByteArray bytes;
    const qint64 piece = std::min<qint64>(std::max<qint64>(file.size(), 4096), maxBytes) + 1;
    while (bytes.size() <= maxBytes) {
        const QByteArray more = file.read(std::min(piece, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, name + " is larger than " + std::to_string(maxBytes) + " bytes"});
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(FileError{FileError::Unreadable, name + " cannot be read"});
    return bytes;
}

} // namespace project
