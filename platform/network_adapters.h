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

// The argument list that gives the connection its address: "ip addr replace <address>/<bits> dev
// <interface>", the interface found by the connection's name in adapterReport(), or the name
// itself when no interface has it.
QStringList setAddressArguments(const QString &connectionName, const QString &address, const QString &mask);

// The program that runs them: "ip", or the one $ZEMLOR_ADDRESS_COMMAND names.
QString addressCommand();

} // namespace platform
