#include "shell/loading/bounded_file.h"

#include "platform/bounded_read.h"

#include <QFile>
#include <QFileInfo>

namespace project {

std::expected<QByteArray, FileError> ReadWholeFile(const QString &path, qint64 maxBytes)
{
    const std::string name = QFileInfo(path).fileName().toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(FileError{FileError::Unreadable, name + " cannot be read"});
    if (file.size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, name + " is larger than " + std::to_string(maxBytes) + " bytes"});
    const std::optional<QByteArray> bytes = platform::readAtMost(file, file.size(), maxBytes);
    if (bytes && bytes->size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, name + " is larger than " + std::to_string(maxBytes) + " bytes"});
    if (!bytes || file.error() != QFileDevice::NoError)
        return std::unexpected(FileError{FileError::Unreadable, name + " cannot be read"});
    return *bytes;
}

} // namespace project
