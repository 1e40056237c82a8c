// A /sys tree of network interfaces as the kernel lays it out, for the adapter report.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace fake_sysfs {

struct Interface {
    QString name;       // "usb0"
    int index;          // ifindex: the kernel's numbering, which the report follows
    QString driver;     // "rndis_host", "e1000e"; empty for a virtual interface
    QString product;    // the USB device's product string; empty for none
    int type = 1;       // 1 Ethernet, 772 loopback
};

inline bool write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8() + '\n') > 0;
}

// Builds root/class/net/<name> for each interface; a device's link points into root/devices and
// its driver's into root/bus, as on a real machine. Returns the class/net folder.
inline QString build(const QString &root, const QList<Interface> &interfaces)
{
    const QString net = root + "/class/net";
    QDir().mkpath(net);
    for (const Interface &i : interfaces) {
        const QString dir = net + "/" + i.name;
        write(dir + "/type", QString::number(i.type));
        write(dir + "/ifindex", QString::number(i.index));
        write(dir + "/address", QStringLiteral("02:00:00:00:00:%1").arg(i.index, 2, 16, QLatin1Char('0')));
        if (i.driver.isEmpty())
            continue;
        const QString usbDevice = root + "/devices/usb1/1-" + QString::number(i.index);
        const QString usbInterface = usbDevice + "/1-" + QString::number(i.index) + ":1.0";
        QDir().mkpath(usbInterface);
        if (!i.product.isEmpty())
            write(usbDevice + "/product", i.product);
        const QString driver = root + "/bus/usb/drivers/" + i.driver;
        QDir().mkpath(driver);
        QFile::link(driver, usbInterface + "/driver");
        QFile::link(usbInterface, dir + "/device");
    }
    return net;
}

} // namespace fake_sysfs
