/*
 * Passes one BMP picture through a fixed file in the program folder: saving replaces it, taking
 * consumes it.
 */
#include "records/export_request/screen_image.h"

#include "platform/machine_root.h"

#include <QFile>
#include <QSaveFile>

namespace records {

QString screenImagePath()
{
    return platform::programFolder() + QStringLiteral("OPTemp.Bmp");
}

bool saveScreenImage(const QImage &image)
{
    if (image.isNull())
        return false;
    QSaveFile file(screenImagePath());
    // An early return leaves the QSaveFile uncommitted, so a picture already there stays as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP"))
        return false;
    return file.commit();
}

QImage takeScreenImage()
{
    const QString path = screenImagePath();
    QImage image;
    image.load(path, "BMP");
    // Removed even when the load failed, so a later take cannot meet the same unreadable file.
    QFile::remove(path);
    return image;
}

} // namespace records
