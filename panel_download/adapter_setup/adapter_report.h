// Reading the system's adapter report ("ipconfig /all"): is the panel's USB network adapter there,
// under which connection name, and does it already have an address in the panel's network.
#pragma once

#include "platform/network_adapters.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace adapter_setup {

// The descriptions the panel's adapter goes by.
const QStringList &panelAdapterDescriptions();

// The panel answers here; the PC's side of adapter n gets 222.222.222.n.
inline constexpr auto kPanelAddress = "222.222.222.222";
inline constexpr auto kPanelNetwork = "222.222.222.";
inline constexpr auto kPanelMask = "255.255.255.0";
// When no connection number qualifies. Linux numbers its connections from 1 and past 9, so every
// number that leaves the PC an address of its own in the panel's network is one.
inline constexpr int kNoAdapterNumber = 0;

// The report as the log shows it, without the blanks and line breaks it starts with.
QString reportText(const QString &fileText);

// One adapter of the report: its heading line ("以太网适配器 本地连接 3:") names the connection,
// the indented lines below it up to the next heading describe it.
struct AdapterBlock {
    QString connection;   // "本地连接 3"
    QString body;         // the block's lines, heading included
    QString interfaceName;  // the interface the block names, empty when it names none
};

std::vector<AdapterBlock> adapterBlocks(const QString &text);

// The kernel driver of the panel's adapter: the panel presents itself as a remote NDIS device.
inline constexpr auto kPanelDriver = "rndis_host";

struct AdapterFinding {
    bool panelAdapter = false;        // one of the descriptions is in the report
    QString prefix;                   // the wired adapters' name prefix after this report
    // The block that holds the panel's description, when its connection is prefix + a number.
    int adapterNumber = kNoAdapterNumber;
    QString connection;
    // What the address set-up acts on: the block's interface, else its connection name.
    QString interfaceName;
    int interfaceIndex = 0;           // the kernel's number of that interface, 0 from a report text
    bool addressReady = false;        // that block shows an address of the panel's network
    bool prefixWithoutPanel = false;  // no panel adapter, but the known prefix is there: a cable problem
};

AdapterFinding analyseAdapterReport(const QString &text, const QString &currentPrefix);

// The same finding from the system's own records of its adapters, in the report's order. Only
// an adapter the kernel gave the panel's driver is the panel's, whatever another device's product
// string claims, and only an interface whose name is plain text is handed to the set-up.
AdapterFinding analyseAdapters(const QList<platform::NetworkAdapter> &adapters, const QString &currentPrefix);

// The outcome of the address set-up by its exit: nothing when it succeeded, else the reason
// shown after "设置IP失败！", with the first line the command said.
std::optional<QString> addressOutcome(bool failedToStart, bool crashed, int exitCode, const QString &said, bool chinese);

QString connectionName(const QString &prefix, int adapterNumber);
QString adapterAddress(int adapterNumber);

} // namespace adapter_setup
