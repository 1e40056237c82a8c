// The message boxes a program under test showed, one line each, from its ZEMLOR_MESSAGE_LOG file.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace test_support {

inline QStringList messageBoxes(const QString &logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace test_support
