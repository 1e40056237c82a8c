#include "platform/network_adapters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// Far above any adapter report; a larger file is no report.
constexpr qint64 kMaxReportBytes = 1 << 20;

QString readSmall(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(limit)).trimmed();
}

// What Windows would show as the adapter's description: the USB product when there is one,
// else the driver's name.
QString description(const QNetworkInterface &interface)
{
    const QString device = QStringLiteral("/sys/class/net/") + interface.name() + QStringLiteral("/device");
    const QString product = readSmall(device + QStringLiteral("/../product"), 512);
    if (!product.isEmpty())
        return product;
    const QString driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
    if (driver == QStringLiteral("rndis_host"))
        return QStringLiteral("Remote NDIS based Internet Sharing Device");
    return driver.isEmpty() ? interface.humanReadableName() : driver;
}

QList<QNetworkInterface> wiredInterfaces()
{
    QList<QNetworkInterface> wired;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            wired << interface;
    }
    return wired;
}

QString connectionNameOf(qsizetype index) { return QStringLiteral("以太网 ") + QString::number(index + 1); }

int prefixLength(const QString &mask)
{
    const QHostAddress address(mask);
    quint32 bits = address.toIPv4Address();
    int length = 0;
    while (bits & 0x80000000u) {
        ++length;
        bits <<= 1;
    }
    return length;
}

} // namespace

QString adapterReport()
{
    const QString override = qEnvironmentVariable("ZEMLOR_ADAPTER_REPORT");
    if (!override.isEmpty()) {
        QFile file(override);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(kMaxReportBytes)) : QString();
    }
    QString report = QStringLiteral("\r\nWindows IP 配置\r\n\r\n");
    const QList<QNetworkInterface> wired = wiredInterfaces();
    for (qsizetype i = 0; i < wired.size(); ++i) {
        const QNetworkInterface &interface = wired[i];
        report += QStringLiteral("以太网适配器 ") + connectionNameOf(i) + QStringLiteral(":\r\n\r\n");
        report += QStringLiteral("   描述. . . . . . . . . . . . . . . : ") + description(interface) + QStringLiteral("\r\n");
        report += QStringLiteral("   物理地址. . . . . . . . . . . . . : ") + interface.hardwareAddress().replace(QLatin1Char(':'), QLatin1Char('-'))
                  + QStringLiteral("\r\n");
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            report += QStringLiteral("   IPv4 地址 . . . . . . . . . . . . : ") + entry.ip().toString() + QStringLiteral("\r\n");
            report += QStringLiteral("   子网掩码  . . . . . . . . . . . . : ") + entry.netmask().toString() + QStringLiteral("\r\n");
        }
        report += QStringLiteral("\r\n");
    }
    return report;
}

bool writeAdapterReport(const QString &outputFile)
{
    QDir().mkpath(QFileInfo(outputFile).path());
    QSaveFile file(outputFile);
    return file.open(QIODevice::WriteOnly) && file.write(adapterReport().toUtf8()) >= 0 && file.commit();
}

QString interfaceOf(const QString &connectionName)
{
    const QList<QNetworkInterface> wired = wiredInterfaces();
    for (qsizetype i = 0; i < wired.size(); ++i) {
        if (connectionNameOf(i) == connectionName)
            return wired[i].name();
    }
    return connectionName;
}

QStringList managedDevices(const QString &nmcliStatus)
{
    QStringList managed;
    for (const QString &line : nmcliStatus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Terse output escapes a colon inside a field as "\:"; device names hold none.
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString state = line.mid(colon + 1).trimmed();
        if (state != QStringLiteral("unmanaged"))
            managed << line.left(colon);
    }
    return managed;
}

AddressCommand addressCommandFor(const QString &device, const QString &address, const QString &mask,
                                 const QStringList &managed)
{
    const QString withBits = address + QLatin1Char('/') + QString::number(prefixLength(mask));
    if (managed.contains(device))
        return {QStringLiteral("nmcli"),
                {QStringLiteral("device"), QStringLiteral("modify"), device, QStringLiteral("ipv4.method"),
                 QStringLiteral("manual"), QStringLiteral("ipv4.addresses"), withBits}};
    return {QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("replace"), withBits, QStringLiteral("dev"), device}};
}

AddressCommand setAddressCommand(const QString &connectionName, const QString &address, const QString &mask)
{
    QStringList managed;
    if (!QStandardPaths::findExecutable(QStringLiteral("nmcli")).isEmpty()) {
        QProcess nmcli;
        nmcli.start(QStringLiteral("nmcli"), {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("DEVICE,STATE"),
                                              QStringLiteral("device"), QStringLiteral("status")});
        // NetworkManager not running: nmcli fails, and ip is all there is.
        if (nmcli.waitForFinished(3000) && nmcli.exitStatus() == QProcess::NormalExit && nmcli.exitCode() == 0)
            managed = managedDevices(QString::fromUtf8(nmcli.readAllStandardOutput()));
        else
            nmcli.kill();
    }
    AddressCommand command = addressCommandFor(interfaceOf(connectionName), address, mask, managed);
    const QString override = qEnvironmentVariable("ZEMLOR_ADDRESS_COMMAND");
    if (!override.isEmpty())
        command.program = override;
    return command;
}

} // namespace platform
