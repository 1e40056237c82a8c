// Reading the system's adapter report ("ipconfig /all"): is the panel's USB network adapter there,
// under which connection name, and does it already have an address in the panel's network.
#pragma once

#include <QString>
#include <QStringList>

namespace adapter_setup {

// The descriptions the panel's adapter goes by.
const QStringList &panelAdapterDescriptions();

// The panel answers here; the PC's side of adapter n gets 222.222.222.n.
inline constexpr auto kPanelAddress = "222.222.222.222";
inline constexpr auto kPanelNetwork = "222.222.222.";
inline constexpr auto kPanelMask = "255.255.255.0";
// When no connection number qualifies.
inline constexpr int kNoAdapterNumber = 10;

// The report as the log shows it, without the blanks and line breaks it starts with.
QString reportText(const QString &fileText);

struct AdapterFinding {
    bool panelAdapter = false;        // one of the descriptions is in the report
    QString prefix;                   // the wired adapters' name prefix after this report
    int adapterNumber = kNoAdapterNumber;
    bool addressReady = false;        // the report shows an address of the panel's network
    bool prefixWithoutPanel = false;  // no panel adapter, but the known prefix is there: a cable problem
};

AdapterFinding analyseAdapterReport(const QString &text, const QString &currentPrefix);

QString connectionName(const QString &prefix, int adapterNumber);
QString adapterAddress(int adapterNumber);

} // namespace adapter_setup
