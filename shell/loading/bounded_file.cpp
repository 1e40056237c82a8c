#include "shell/loading/bounded_file.h"

#include "platform/bounded_read.h"

#include <QFile>
#include <QFileInfo>

namespace project {

std::expected<QByteArray, FileError> ReadWholeFile(const QString &path, qint64 maxBytes, platform::Language language)
{
    const QString name = QFileInfo(path).fileName();
    const std::string unreadable = platform::zhEn(language, "%1 无法读取", "%1 cannot be read").arg(name).toStdString();
    const std::string tooLarge =
        platform::zhEn(language, "%1 大于 %2 字节", "%1 is larger than %2 bytes").arg(name).arg(maxBytes).toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(FileError{FileError::Unreadable, unreadable});
    if (file.size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, tooLarge});
    const std::optional<QByteArray> bytes = platform::readAtMost(file, file.size(), maxBytes);
    if (bytes && bytes->size() > maxBytes)
        return std::unexpected(FileError{FileError::TooLarge, tooLarge});
    if (!bytes || file.error() != QFileDevice::NoError)
        return std::unexpected(FileError{FileError::Unreadable, unreadable});
    return *bytes;
}

} // namespace project
