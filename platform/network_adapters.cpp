/*
 * Lists network interfaces from a sysfs tree and Qt's live address data, prints them as a text
 * report, and builds the command that gives an interface an address. networkAdapters() fills one
 * record per interface with the help of driverOf() and adapterDescription(), and adapterReport()
 * prints the records in the order it receives them. Setting an address is a separate path:
 * setAddressCommand() asks nmcli about its devices, managedDevices() parses the answer, and
 * addressCommandFor() picks nmcli or ip. The command is returned to the caller, not run here.
 */
#include "platform/network_adapters.h"

#include "platform/device_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Reads at most limit bytes and trims the newline that ends a sysfs value. A file that cannot be
// opened gives an empty string, so callers treat a missing file and an empty one alike.
QString readSmall(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(limit)).trimmed();
}

// The kernel's interface type of loopback (ARPHRD_LOOPBACK).
constexpr int kLoopbackType = 772;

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

QString adapterConnectionName(qsizetype index) { return QStringLiteral("以太网 ") + QString::number(index + 1); }

namespace {

// The kernel's own record of which driver took the device: the name of the folder the driver
// link points to, never anything the device said.
QString driverOf(const QString &sysfsNet, const QString &interfaceName)
{
    // canonicalFilePath() resolves the links and is empty when the target does not exist, which is
    // how an interface with no device behind it ends up without a driver.
    const QString interfaceDir = QFileInfo(sysfsNet + QLatin1Char('/') + interfaceName + QStringLiteral("/device")).canonicalFilePath();
    if (interfaceDir.isEmpty())
        return {};
    return QFileInfo(QFileInfo(interfaceDir + QStringLiteral("/driver")).canonicalFilePath()).fileName();
}

} // namespace

QString adapterDescription(const QString &sysfsNet, const QString &interfaceName)
{
    const QString device = sysfsNet + QLatin1Char('/') + interfaceName + QStringLiteral("/device");
    const QString interfaceDir = QFileInfo(device).canonicalFilePath();
    // With no device there is no product string or driver to look up, so the interface's own name
    // serves as the description.
    if (interfaceDir.isEmpty())
        return deviceText(interfaceName);
    // The device link names the USB interface; the product string is its device's, one up.
    const QString product = deviceText(readSmall(QFileInfo(interfaceDir).path() + QStringLiteral("/product"), 512));
    const QString driver = driverOf(sysfsNet, interfaceName);
    if (driver == QStringLiteral("rndis_host")) {
        const QString generic = QStringLiteral("Remote NDIS based Internet Sharing Device");
        return product.isEmpty() ? generic : generic + QStringLiteral(" (") + product + QLatin1Char(')');
    }
    if (!product.isEmpty())
        return product;
    // Last resort for a device without a product string: the driver's name, or the interface's
    // name when no driver is bound.
    return deviceText(driver.isEmpty() ? interfaceName : driver);
}

QList<NetworkAdapter> networkAdapters(const QString &sysfsNet)
{
    struct Entry {
        // The sort key is kept apart from adapter.interfaceIndex: an unnumbered interface reports
        // 0 there but sorts as the largest int, so it lands at the end instead of the front.
        int index;
        NetworkAdapter adapter;
    };
    std::vector<Entry> entries;
    const QStringList names = QDir(sysfsNet).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString dir = sysfsNet + QLatin1Char('/') + name;
        // A missing or unreadable type converts to 0, which is not the loopback type, so such an
        // interface stays in the list.
        if (readSmall(dir + QStringLiteral("/type"), 32).toInt() == kLoopbackType)
            continue;
        NetworkAdapter adapter;
        adapter.interfaceName = name;
        adapter.driver = driverOf(sysfsNet, name);
        adapter.description = adapterDescription(sysfsNet, name);
        adapter.hardwareAddress = readSmall(dir + QStringLiteral("/address"), 64).toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        // A name the running system does not know yields an invalid interface without address
        // entries, so ipv4 stays empty.
        const QNetworkInterface system = QNetworkInterface::interfaceFromName(name);
        for (const QNetworkAddressEntry &entry : system.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                adapter.ipv4.append({entry.ip().toString(), entry.netmask().toString()});
        }
        bool numbered = false;
        const int index = readSmall(dir + QStringLiteral("/ifindex"), 32).toInt(&numbered);
        adapter.interfaceIndex = numbered ? index : 0;
        entries.push_back({numbered ? index : std::numeric_limits<int>::max(), adapter});
    }
    // Stable, so that several unnumbered interfaces, which share one key, keep the name order of
    // entryList().
    std::ranges::stable_sort(entries, {}, &Entry::index);
    QList<NetworkAdapter> adapters;
    for (Entry &entry : entries)
        adapters.append(std::move(entry.adapter));
    return adapters;
}

QString networkSysfsFolder()
{
    const QString override = qEnvironmentVariable("ZEMLOR_NET_SYSFS");
    return override.isEmpty() ? QStringLiteral("/sys/class/net") : override;
}

QList<NetworkAdapter> networkAdapters() { return networkAdapters(networkSysfsFolder()); }

QString adapterReport(const QList<NetworkAdapter> &adapters)
{
    QString report = QStringLiteral("\r\nWindows IP 配置\r\n\r\n");
    for (qsizetype i = 0; i < adapters.size(); ++i) {
        const NetworkAdapter &adapter = adapters[i];
        report += QStringLiteral("以太网适配器 ") + adapterConnectionName(i) + QStringLiteral(":\r\n\r\n");
        report += QString::fromUtf8(kInterfaceLabel) + deviceText(adapter.interfaceName) + QStringLiteral("\r\n");
        report += QStringLiteral("   驱动程序. . . . . . . . . . . . . : ") + deviceText(adapter.driver) + QStringLiteral("\r\n");
        report += QStringLiteral("   描述. . . . . . . . . . . . . . . : ") + deviceText(adapter.description) + QStringLiteral("\r\n");
        report += QStringLiteral("   物理地址. . . . . . . . . . . . . : ") + adapter.hardwareAddress + QStringLiteral("\r\n");
        for (const auto &[address, mask] : adapter.ipv4) {
            report += QStringLiteral("   IPv4 地址 . . . . . . . . . . . . : ") + address + QStringLiteral("\r\n");
            report += QStringLiteral("   子网掩码  . . . . . . . . . . . . : ") + mask + QStringLiteral("\r\n");
        }
        report += QStringLiteral("\r\n");
    }
    return report;
}

QString adapterReport() { return adapterReport(networkAdapters()); }

QStringList managedDevices(const QString &nmcliStatus)
{
    QStringList managed;
    for (const QString &line : nmcliStatus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Terse output escapes a colon inside a field as "\:"; device names hold none.
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        // Drops a line with no colon (-1) and one with an empty device name (0). In
        // "usb0:connected" the colon is at 4 and the device is "usb0".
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

AddressCommand setAddressCommand(const QString &interfaceName, const QString &address, const QString &mask)
{
    // Stays empty when nmcli is absent, fails or is not done within three seconds, during which
    // the caller waits; an empty list makes addressCommandFor() choose ip.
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
    AddressCommand command = addressCommandFor(interfaceName, address, mask, managed);
    const QString override = qEnvironmentVariable("ZEMLOR_ADDRESS_COMMAND");
    // Replaced after the choice, so the arguments still show whether nmcli or ip was picked.
    if (!override.isEmpty())
        command.program = override;
    return command;
}

} // namespace platform
