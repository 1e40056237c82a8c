// What tests and benchmarks read off a process of the system: the port Merlo_Server's link log
// says it opened, and this process's resident size.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <fstream>
#include <string>

namespace testing_support {

// The port of the first "Open TCP<port> PortSucceed" line of the link log; 0 while there is none.
inline quint16 openedPort(const QString &linkLog)
{
    static const QRegularExpression opened(QStringLiteral("Open TCP(\\d+) PortSucceed"));
    QFile log(linkLog);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const auto match = opened.match(QString::fromUtf8(log.readAll()));
    return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
}

// VmRSS of this process in KiB; -1 when it cannot be read.
inline long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

} // namespace testing_support
