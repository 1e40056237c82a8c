/*
 * Chooses between two folders by testing, on each call, which of them holds the file.
 */
#include "shell/language_files/language_file_paths.h"

#include "platform/machine_root.h"

#include <QDir>
#include <QFileInfo>

namespace language_files {

QString languageFilePath(const QString &name)
{
    const QString own = platform::programFolder() + name;
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = QDir(platform::executableFolder()).filePath(name);
    // With neither file present the program folder's path still comes back, so the result may name
    // no existing file.
    return QFileInfo::exists(shipped) ? shipped : own;
}

} // namespace language_files
