// The network adapter tools Morvane ran through the command interpreter ("ipconfig /all" and
// "netsh interface ip set address"), stood in for by QNetworkInterface and the "ip" command.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The adapters in the layout of "ipconfig /all" on a Chinese Windows: each non-loopback interface
// is the wired connection "以太网 N" (N counting from 1), with its description, hardware address
// and IPv4 addresses. $ZEMLOR_ADAPTER_REPORT names a file whose text is reported instead.
QString adapterReport();

// Writes the report to outputFile, as "ipconfig /all >" the file did. False when it cannot.
bool writeAdapterReport(const QString &outputFile);

// The Linux interface behind a connection name of adapterReport(); the name itself when no
// interface has it (the command then fails and says so).
QString interfaceOf(const QString &connectionName);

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

// The command for the connection on this machine: NetworkManager asked when nmcli is installed;
// $ZEMLOR_ADDRESS_COMMAND replaces the program (with the same arguments) for tests.
AddressCommand setAddressCommand(const QString &connectionName, const QString &address, const QString &mask);

} // namespace platform
