/*
 * Adds one UTF-8 line per request, the local time in ISO form and the file's path; without a
 * writable log the request is dropped.
 */
#include "platform/sound.h"

#include "platform/machine_root.h"

#include <QDateTime>
#include <QFile>

namespace platform {

void playSoundAsync(const QString &waveFile)
{
    QFile log(runtimeFolder() + QStringLiteral("sound.log"));
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + waveFile + QLatin1Char('\n')).toUtf8());
}

} // namespace platform
