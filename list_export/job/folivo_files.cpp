/*
 * Joins a fixed file name to the executable's folder, without checking existence.
 */
#include "list_export/job/folivo_files.h"

#include "platform/machine_root.h"

#include <QDir>

namespace folivo {

QString logoPath()
{
    return QDir(platform::executableFolder()).filePath(QStringLiteral("Folivo.JPG"));
}

} // namespace folivo
