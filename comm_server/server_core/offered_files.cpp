/*
 * Keeps the ordered list of files to offer, with the archive at index 0. setArchive has to come
 * before the first append: on an empty list append would fill index 0, and a later setArchive
 * would replace that entry.
 */
#include "comm_server/server_core/offered_files.h"

#include "platform/machine_root.h"

#include <QDir>
#include <QFileInfo>

namespace merlo {

QString projectArchivePath()
{
    const QString onDriveC = platform::windowsPath(QStringLiteral("C:\\Taverlin.vn6"));
    if (QFileInfo(onDriveC).isFile())
        return onDriveC;
    return platform::programFolder() + QStringLiteral("Taverlin.vn6");
}

void OfferedFiles::setArchive(const QString &path)
{
    files_.with([&](QStringList &files) {
        if (files.isEmpty())
            files.append(path);
        else
            files[0] = path;
    });
}

bool OfferedFiles::append(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return files_.with([&](QStringList &files) {
        for (const QString &listed : files) {
            // Cleaned forms are compared, so "/a/./b" matches "/a/b", but the path is stored as it
            // was given.
            if (QDir::cleanPath(listed) == clean)
                return false;
        }
        files.append(path);
        return true;
    });
}

QStringList OfferedFiles::files() const
{
    return files_.copy();
}

} // namespace merlo
