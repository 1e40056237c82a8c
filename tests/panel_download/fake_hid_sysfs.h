// A hidraw tree as the kernel lays it out, for Morvane's HID panel: one panel, hidraw0.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>

namespace fake_hid_sysfs {

// Lists one panel under sys (sys/class/hidraw0 and its USB device with the panel's product
// string); its device node under sys/dev is the test's to make or leave out. False when the tree
// could not be written.
inline bool listPanel(const QString &sys)
{
    QDir().mkpath(sys + "/devices/usb1/hid");
    QDir().mkpath(sys + "/class/hidraw0");
    QDir().mkpath(sys + "/dev");
    QFile product(sys + "/devices/usb1/product");
    if (!product.open(QIODevice::WriteOnly) || product.write("VELNO_HMI_\n") < 0)
        return false;
    product.close();
    return QFile::link(sys + "/devices/usb1/hid", sys + "/class/hidraw0/device");
}

// The listed panel's reports, without report IDs: 64 bytes of input, and output of the given
// size (a real panel's are 1024 bytes).
inline bool giveReports(const QString &sys, uint16_t output = 64)
{
    const uint8_t descriptor[] = {
        0x75, 0x08, 0x95, 0x40, 0x81, 0x02,   // 8 bits, 64 of them, input
        0x75, 0x08, 0x96, static_cast<uint8_t>(output), static_cast<uint8_t>(output >> 8), 0x91, 0x02,   // output
    };
    QFile file(sys + "/devices/usb1/hid/report_descriptor");
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char *>(descriptor), sizeof descriptor) == sizeof descriptor;
}

// The kernel's node hidraw0 for the panel at node (a pseudo-terminal's, say).
inline bool plugIn(const QString &sys, const QString &node)
{
    QFile::remove(sys + "/dev/hidraw0");
    return QFile::link(node, sys + "/dev/hidraw0");
}

} // namespace fake_hid_sysfs
