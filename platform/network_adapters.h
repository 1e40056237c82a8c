// The network adapter tools Morvane ran through the command interpreter ("ipconfig /all" and
// "netsh interface ip set address"), stood in for by QNetworkInterface and the "ip" command.
#pragma once

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace platform {

// One network interface as the adapter report lists it.
struct NetworkAdapter {
    QString interfaceName;   // the kernel's name, "usb0"; the address set-up acts on it
    int interfaceIndex = 0;  // the kernel's ifindex; a new one each time the device is plugged in
    QString driver;          // the kernel driver bound to the device, "rndis_host"; empty for a virtual one
    QString description;     // shown text: what the device says of itself passes through deviceText
    QString hardwareAddress;  // "02-00-00-00-00-01"
    QList<QPair<QString, QString>> ipv4;  // address and mask
};

// The adapters below a /sys/class/net tree, in the order of their interface numbers, loopback
// left out. $ZEMLOR_NET_SYSFS replaces /sys/class/net for tests; the IPv4 addresses come from
// the system's interface of the same name.
QList<NetworkAdapter> networkAdapters(const QString &sysfsNet);
QList<NetworkAdapter> networkAdapters();
// The folder networkAdapters() reads; when it cannot be listed there is no report at all.
QString networkSysfsFolder();

// The connection name the report gives the adapter at position index (from 0): "以太网 1".
QString adapterConnectionName(qsizetype index);

// What Windows would show as an adapter's description: the USB product string, and for the
// rndis_host driver its generic text as well, since a panel's product string need not say
// "Remote NDIS".
QString adapterDescription(const QString &sysfsNet, const QString &interfaceName);

// The line of each adapter's block of the report that names its interface.
inline constexpr auto kInterfaceLabel = "   接口名称. . . . . . . . . . . . . : ";

// The adapters in the layout of "ipconfig /all" on a Chinese Windows: each adapter is the wired
// connection "以太网 N" (N counting from 1), with its interface, description, hardware address
// and IPv4 addresses.
QString adapterReport(const QList<NetworkAdapter> &adapters);
// This machine's report.
QString adapterReport();

// The devices NetworkManager manages, from "nmcli -t -f DEVICE,STATE device status": every device
// it lists that is not "unmanaged".
QStringList managedDevices(const QString &nmcliStatus);

struct AddressCommand {
    QString program;
    QStringList arguments;
    bool operator==(const AddressCommand &) const = default;
};

// What gives the device its address. A desktop user may change a device NetworkManager manages
// through polkit, so such a device goes through "nmcli device modify" (which NetworkManager would
// otherwise undo anyway); any other through "ip addr replace", which needs the right to change
// addresses.
AddressCommand addressCommandFor(const QString &device, const QString &address, const QString &mask,
                                 const QStringList &managed);

// The command for the interface on this machine: NetworkManager asked when nmcli is installed;
// $ZEMLOR_ADDRESS_COMMAND replaces the program (with the same arguments) for tests.
AddressCommand setAddressCommand(const QString &interfaceName, const QString &address, const QString &mask);

} // namespace platform
