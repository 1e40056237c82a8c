/*
 * Loads the image file whole into memory, or reports which check stopped it: presence, reading or
 * size. The fixed path goes through the same checks as a path given by the caller.
 */
#include "panel_download/runtime_image.h"

#include "platform/machine_root.h"
#include "shell/link_frames/file_announcement.h"

#include <QFile>

namespace morvane {

using tcp_download::RuntimeImageProblem;

tcp_download::RuntimeImage runtimeImageFrom(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::unexpected(RuntimeImageProblem::Missing);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(RuntimeImageProblem::Unreadable);
    const auto size = static_cast<uint64_t>(file.size());
    // Checked before the read, so an oversized file is never loaded. Both limits pass: 16384 bytes
    // are accepted, 16383 are not.
    if (size < kMinRuntimeImageSize || size > link_frames::kMaxAnnouncedFileSize)
        return std::unexpected(RuntimeImageProblem::Implausible);
    const QByteArray bytes = file.read(static_cast<qint64>(size));
    // A short read counts as a failure, so no truncated image is returned.
    if (static_cast<uint64_t>(bytes.size()) != size)
        return std::unexpected(RuntimeImageProblem::Unreadable);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

tcp_download::RuntimeImage runtimeImage()
{
    return runtimeImageFrom(platform::windowsPath(QString::fromLatin1(kRuntimeOverridePath)));
}

} // namespace morvane
