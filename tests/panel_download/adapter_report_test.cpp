// Reading the system's adapter report for the panel's USB network adapter.
#include "panel_download/adapter_setup/adapter_report.h"

#include <gtest/gtest.h>

using namespace adapter_setup;

namespace {

// Pieces of an "ipconfig /all" report of a Chinese Windows.
const QString wiredFirst = QStringLiteral("以太网适配器 本地连接 1:\r\n   描述. . . : Realtek PCIe GbE\r\n   IPv4 地址 . : 192.168.1.20\r\n");
const QString panelOn3 = QStringLiteral("以太网适配器 本地连接 3:\r\n   描述. . . : Remote NDIS based Internet Sharing Device\r\n");
const QString panelAddress = QStringLiteral("   IPv4 地址 . : 222.222.222.3\r\n");

} // namespace

TEST(AdapterReport, Analysis)
{
    struct Case {
        const char *name;
        QString text;
        QString prefixBefore;
        bool panel;
        QString prefix;
        int number;
        bool ready;
        bool cableProblem;
    } cases[] = {
        {"the panel on 本地连接 3 without an address", wiredFirst + panelOn3, "", true, "本地连接 ", 3, false, false},
        {"the same with its address", wiredFirst + panelOn3 + panelAddress, "", true, "本地连接 ", 3, true, false},
        {"以太网 names", QStringLiteral("以太网适配器 以太网 2:\r\n   描述 : HMI RNDIS\r\n"), "", true, "以太网 ", 2, false, false},
        {"a numbered connection only after the description is not the panel's",
         QStringLiteral("适配器 Velno USB Remote Network\r\n以太网适配器 以太网 4:\r\n"), "", true, "以太网 ", kNoAdapterNumber, false, false},
        {"no panel and no prefix known: search again", wiredFirst, "", false, "", kNoAdapterNumber, false, false},
        {"no panel but the known prefix: the cable", wiredFirst, "本地连接 ", false, "本地连接 ", kNoAdapterNumber, false, true},
        {"a panel under English names keeps the prefix it had",
         QStringLiteral("Ethernet adapter Ethernet 5:\r\n   Description : DrevantHMI\r\n"), "以太网 ", true, "以太网 ", kNoAdapterNumber, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AdapterFinding f = analyseAdapterReport(c.text, c.prefixBefore);
        EXPECT_EQ(f.panelAdapter, c.panel);
        EXPECT_EQ(f.prefix, c.prefix);
        EXPECT_EQ(f.adapterNumber, c.number);
        EXPECT_EQ(f.addressReady, c.ready);
        EXPECT_EQ(f.prefixWithoutPanel, c.cableProblem);
    }
}

TEST(AdapterReport, TextAndNames)
{
    EXPECT_EQ(reportText(QStringLiteral("\r\n  \r\nWindows IP 配置\r\n")), QStringLiteral("Windows IP 配置\r\n"));
    EXPECT_EQ(reportText(QStringLiteral(" \r\n")), QString());
    EXPECT_EQ(connectionName(QStringLiteral("本地连接 "), 3), QStringLiteral("本地连接 3"));
    EXPECT_EQ(adapterAddress(3), QStringLiteral("222.222.222.3"));
}
