// Reading the system's adapter report for the panel's USB network adapter.
#include "panel_download/adapter_setup/adapter_report.h"
#include "platform/device_text.h"
#include "platform/network_adapters.h"
#include "tests/panel_download/fake_net_sysfs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace adapter_setup;

namespace {

// Pieces of an "ipconfig /all" report of a Chinese Windows.
const QString wiredFirst = QStringLiteral("以太网适配器 本地连接 1:\r\n   描述. . . : Realtek PCIe GbE\r\n   IPv4 地址 . : 192.168.1.20\r\n");
// Ends inside the panel's block: what is appended next, such as panelAddress, belongs to this
// adapter until another heading comes.
const QString panelOn3 = QStringLiteral("以太网适配器 本地连接 3:\r\n   描述. . . : Remote NDIS based Internet Sharing Device\r\n");
const QString panelAddress = QStringLiteral("   IPv4 地址 . : 222.222.222.3\r\n");

} // namespace

// The prefix is the connection name without its number. It outlives a search: it is passed in
// again as prefixBefore and decides what a missing panel means. Without a prefix the search goes
// on; with one, the absence is put down to the cable.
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

// reportText drops leading blank lines and turns a report of blanks alone into an empty string.
// connectionName joins prefix and number as they are, so the blank between them has to be part of
// the prefix. adapterAddress uses the number as the last part of the address.
TEST(AdapterReport, TextAndNames)
{
    EXPECT_EQ(reportText(QStringLiteral("\r\n  \r\nWindows IP 配置\r\n")), QStringLiteral("Windows IP 配置\r\n"));
    EXPECT_EQ(reportText(QStringLiteral(" \r\n")), QString());
    EXPECT_EQ(connectionName(QStringLiteral("本地连接 "), 3), QStringLiteral("本地连接 3"));
    EXPECT_EQ(adapterAddress(3), QStringLiteral("222.222.222.3"));
}

TEST(AdapterReport, TheBlockWithTheDescriptionIsThePanels)
{
    // Two wired adapters before the panel's: the position sum once fell on 本地连接 2, whose
    // heading comes before the panel's description too.
    const QString twoAdapters = QStringLiteral(
        "Windows IP 配置\r\n\r\n"
        "以太网适配器 本地连接 2:\r\n   描述. . . : Intel(R) Ethernet\r\n   IPv4 地址 . : 222.222.222.9\r\n\r\n"
        "以太网适配器 本地连接 5:\r\n   描述. . . : Remote NDIS based Internet Sharing Device\r\n   物理地址. : 02-00-00-00-00-01\r\n");
    // The number must run to the end of the heading: 12 is read whole, while 3 (USB) is refused.
    // Number 222 is refused as well, since the address made from it would be 222.222.222.222. In
    // each case the connection is empty exactly when the number is kNoAdapterNumber.
    struct Case {
        const char *name;
        QString text;
        int number;
        QString connection;
        bool ready;
    } cases[] = {
        {"the panel's own block, not the first numbered one", twoAdapters, 5, "本地连接 5", false},
        {"another adapter's address in the panel's network is not the panel's", twoAdapters, 5, "本地连接 5", false},
        {"the address in the panel's block", twoAdapters + panelAddress, 5, "本地连接 5", true},
        {"a description outside every block gives no adapter",
         QStringLiteral("HMI RNDIS\r\n以太网适配器 本地连接 2:\r\n   描述 : Realtek\r\n"), kNoAdapterNumber, "", false},
        {"a panel block numbered past 9 is the panel's too",
         QStringLiteral("以太网适配器 本地连接 12:\r\n   描述 : HMI RNDIS\r\n"), 12, "本地连接 12", false},
        {"connection 1, as Linux numbers its first",
         QStringLiteral("以太网适配器 以太网 1:\r\n   描述 : HMI RNDIS\r\n"), 1, "以太网 1", false},
        {"connection 222 would take the panel's own address",
         QStringLiteral("以太网适配器 以太网 222:\r\n   描述 : HMI RNDIS\r\n"), kNoAdapterNumber, "", false},
        {"a name that only starts with a number is no numbered connection",
         QStringLiteral("以太网适配器 以太网 3 (USB):\r\n   描述 : HMI RNDIS\r\n"), kNoAdapterNumber, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AdapterFinding f = analyseAdapterReport(c.text, {});
        // Finding the panel and finding a usable connection are separate answers: the first holds
        // in each case here, even where no number can be given.
        EXPECT_TRUE(f.panelAdapter);
        EXPECT_EQ(f.adapterNumber, c.number);
        EXPECT_EQ(f.connection, c.connection);
        EXPECT_EQ(f.addressReady, c.ready);
    }
}

// A block begins at an adapter heading and runs to the next one, in Chinese and in English alike.
// The title line Windows IP 配置 opens no block, hence two and not three. The size is asserted first
// because indexing past the end would be undefined.
TEST(AdapterReport, Blocks)
{
    const auto blocks = adapterBlocks(QStringLiteral("Windows IP 配置\r\n\r\n以太网适配器 以太网 2:\r\n   描述 : a\r\n"
                                                     "Ethernet adapter Ethernet 3:\r\n   Description : b\r\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].connection, QStringLiteral("以太网 2"));
    EXPECT_TRUE(blocks[0].body.contains(QStringLiteral("描述 : a")));
    EXPECT_FALSE(blocks[0].body.contains(QStringLiteral("Description")));
    EXPECT_EQ(blocks[1].connection, QStringLiteral("Ethernet 3"));
}

TEST(AddressSetUp, CommandByWhoManagesTheDevice)
{
    // The device is the part before the colon, its state the rest. unmanaged leaves lo out, while
    // usb0 is listed although disconnected, and docker0 in spite of its longer state.
    const QStringList managed = platform::managedDevices(QStringLiteral("enp3s0:connected\nusb0:disconnected\nlo:unmanaged\n"
                                                                        "docker0:connected (externally)\n"));
    EXPECT_EQ(managed, (QStringList{"enp3s0", "usb0", "docker0"}));
    struct Case {
        const char *name;
        QString device;
        platform::AddressCommand command;
    } cases[] = {
        {"NetworkManager's device through nmcli", "usb0",
         {"nmcli", {"device", "modify", "usb0", "ipv4.method", "manual", "ipv4.addresses", "222.222.222.5/24"}}},
        {"a device it does not manage through ip", "lo", {"ip", {"addr", "replace", "222.222.222.5/24", "dev", "lo"}}},
        {"a device it does not list through ip", "usb1", {"ip", {"addr", "replace", "222.222.222.5/24", "dev", "usb1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::addressCommandFor(c.device, "222.222.222.5", "255.255.255.0", managed), c.command);
    }
}

TEST(AddressSetUp, OutcomeIsTheExitStatus)
{
    // An empty optional means success, so text printed along with exit 0 is ignored. A tool that
    // did not start or was stopped has exit code 0 here too, so the two flags must be looked at
    // before the code. A refusal is known by the tool's words and gets a hint added; with no words
    // at all the exit code is given instead. Each reason begins with a blank.
    struct Case {
        const char *name;
        bool failedToStart, crashed;
        int exitCode;
        QString said;
        std::optional<QString> reason;
    } cases[] = {
        {"exit 0 is success, whatever it printed", false, false, 0, "Warning: something", std::nullopt},
        {"ip without the right", false, false, 2, "RTNETLINK answers: Operation not permitted",
         " RTNETLINK answers: Operation not permitted (no right to change adapter addresses)"},
        {"nmcli refused by polkit", false, false, 1, "Error: Not authorized to control networking.",
         " Error: Not authorized to control networking. (no right to change adapter addresses)"},
        {"a failure that says nothing", false, false, 1, "", " exit code 1"},
        {"no such device", false, false, 1, "Cannot find device \"usb9\"", " Cannot find device \"usb9\""},
        {"the command is missing", true, false, 0, "", " the set-up command could not be started"},
        {"the command was stopped", false, true, 0, "", " the set-up command was stopped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addressOutcome(c.failedToStart, c.crashed, c.exitCode, c.said, false), c.reason);
    }
}

// Goes the whole way from a made-up interface tree through the adapter records and the report text
// to the finding, so that writing the numbers and reading them back are checked against each
// other.
TEST(AdapterReport, OverAMachinesInterfaces)
{
    using fake_sysfs::Interface;
    // Loopback holds kernel index 1 but gets no connection number, so the interface with index 2
    // becomes 以太网 1.
    const Interface loopback{"lo", 1, {}, {}, 772};
    QList<Interface> elevenWired;
    // veth0 to veth10 take the indexes 2 to 12, which makes the panel with index 13 the twelfth
    // adapter.
    for (int i = 0; i < 11; ++i)
        elevenWired.append({QStringLiteral("veth%1").arg(i), 2 + i, {}, {}});
    struct Case {
        const char *name;
        QList<Interface> interfaces;
        bool panel;
        QString connection;  // empty when no set-up may follow
        int number;
        QString interfaceName;
    } cases[] = {
        {"the panel as connection 1", {loopback, {"usb0", 2, "rndis_host", {}}}, true, "以太网 1", 1, "usb0"},
        // Named so that it sorts first by name: the report follows the kernel's numbering.
        {"the panel as connection 12", QList<Interface>{loopback} + elevenWired + QList<Interface>{{"aa0", 13, "rndis_host", {}}},
         true, "以太网 12", 12, "aa0"},
        {"an rndis_host adapter whose product string says nothing of NDIS",
         {loopback, {"enp3s0", 2, "e1000e", {}}, {"enx020000000003", 3, "rndis_host", "VELNO_HMI_ Panel"}}, true, "以太网 2", 2,
         "enx020000000003"},
        {"no panel adapter at all", {loopback, {"enp3s0", 2, "e1000e", "Intel Ethernet"}, {"wlan0", 3, "iwlwifi", {}}}, false, {},
         kNoAdapterNumber, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString net = fake_sysfs::build(root.path(), c.interfaces);
        const QList<platform::NetworkAdapter> adapters = platform::networkAdapters(net);
        const QString report = reportText(platform::adapterReport(adapters));
        // The size counts loopback too, so a heading with that number exists only if loopback was
        // numbered: with lo and usb0 the report may hold 以太网 1 but not 以太网 2.
        EXPECT_FALSE(report.contains(QStringLiteral("以太网适配器 以太网 ") + QString::number(c.interfaces.size()) + ":"))
            << "loopback is no adapter";
        const AdapterFinding f = analyseAdapterReport(report, {});
        EXPECT_EQ(f.panelAdapter, c.panel);
        EXPECT_EQ(f.connection, c.connection);
        EXPECT_EQ(f.adapterNumber, c.number);
        EXPECT_EQ(f.interfaceName, c.interfaceName);
    }
}

// The description is chosen in steps. rndis_host gives the generic text, with the product string
// in brackets when there is one. For another driver the product string comes first, then the
// driver's name, and last the interface's own name, as for br0, which has neither.
TEST(AdapterReport, DescriptionOfAnAdapter)
{
    QTemporaryDir root;
    const QString net = fake_sysfs::build(root.path(), {{"usb0", 2, "rndis_host", "VELNO_HMI_ Panel"},
                                                        {"usb1", 3, "rndis_host", {}},
                                                        {"usb2", 4, "cdc_ether", "Phone"},
                                                        {"enp3s0", 5, "e1000e", {}},
                                                        {"br0", 6, {}, {}}});
    struct Case {
        const char *name;
        const char *interfaceName;
        QString description;
    } cases[] = {
        {"rndis_host with a product: the generic text and the product",
         "usb0", "Remote NDIS based Internet Sharing Device (VELNO_HMI_ Panel)"},
        {"rndis_host without one", "usb1", "Remote NDIS based Internet Sharing Device"},
        {"another USB adapter by its product", "usb2", "Phone"},
        {"a card by its driver", "enp3s0", "e1000e"},
        {"a virtual interface by its name", "br0", "br0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::adapterDescription(net, QString::fromLatin1(c.interfaceName)), c.description);
    }
}

// Control characters, line and paragraph separators and the direction override each turn into a
// blank; runs of blanks then shrink to one and the ends are trimmed. This keeps a device's text on
// one line of the report. Of an escape sequence just the escape character goes, and [2J stays as
// plain text. U+1F50C takes two UTF-16 units, so judging each unit alone could lose it.
TEST(DeviceText, WhatADeviceSaysIsMadeFitToShow)
{
    struct Case {
        const char *name;
        QString said;
        QString shown;
    } cases[] = {
        {"a plain product string", QStringLiteral("VELNO_HMI_ Panel"), QStringLiteral("VELNO_HMI_ Panel")},
        {"line breaks become one blank", QStringLiteral("Phone\r\n\r\n以太网适配器 以太网 7:"), QStringLiteral("Phone 以太网适配器 以太网 7:")},
        {"tabs, NUL and escape go", QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\x1b[2Jd"), QStringLiteral("a b c [2Jd")},
        {"a right-to-left override goes", QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("fed"), QStringLiteral("abc fed")},
        {"line and paragraph separators", QStringLiteral("x") + QChar(0x2028) + QStringLiteral("y") + QChar(0x2029), QStringLiteral("x y")},
        {"Chinese and a character past the first plane stay", QStringLiteral("面板 \U0001F50C"), QStringLiteral("面板 \U0001F50C")},
        {"blanks at the ends and in runs", QStringLiteral("  a   b  "), QStringLiteral("a b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::deviceText(c.said), c.shown);
    }
}

TEST(AdapterReport, AForgedProductStringNamesNoInterface)
{
    using fake_sysfs::Interface;
    const Interface loopback{"lo", 1, {}, {}, 772};
    const Interface wired{"eth0", 2, "e1000e", "Intel Ethernet"};
    // A whole report block in a product string, naming the PC's wired interface.
    const QString fakeBlock = QStringLiteral("Phone\r\n\r\n以太网适配器 以太网 7:\r\n\r\n") + QString::fromUtf8(platform::kInterfaceLabel)
                              + QStringLiteral("eth0\r\n   描述. . . : HMI RNDIS\r\n");
    struct Case {
        const char *name;
        QList<Interface> interfaces;
        bool panel;
        QString interfaceName;   // what the set-up would act on
    } cases[] = {
        {"another USB adapter writes a panel block naming eth0", {loopback, wired, {"usb1", 3, "cdc_ether", fakeBlock}}, false, {}},
        {"a device calling itself the panel under another driver", {loopback, wired, {"usb1", 3, "cdc_ether", "HMI RNDIS"}}, false, {}},
        {"the panel's own adapter with the block in its product string", {loopback, wired, {"usb0", 3, "rndis_host", fakeBlock}}, true,
         "usb0"},
        {"the forged adapter before the real panel", {loopback, {"usb1", 2, "cdc_ether", fakeBlock}, wired, {"usb0", 4, "rndis_host", {}}},
         true, "usb0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QList<platform::NetworkAdapter> adapters = platform::networkAdapters(fake_sysfs::build(root.path(), c.interfaces));
        // Works on the records and not on the report text, so the driver decides: a cdc_ether
        // device is refused even when it calls itself HMI RNDIS.
        const AdapterFinding f = analyseAdapters(adapters, {});
        EXPECT_EQ(f.panelAdapter, c.panel);
        EXPECT_EQ(f.interfaceName, c.interfaceName);
        EXPECT_NE(f.interfaceName, QStringLiteral("eth0"));
        // What is shown and written holds one block per adapter, each naming its own interface.
        const QString report = platform::adapterReport(adapters);
        const auto blocks = adapterBlocks(report);
        // A line break let through from a product string would open one block more than there are
        // adapters. Equal counts also make the shared index in the loop below valid.
        ASSERT_EQ(blocks.size(), static_cast<size_t>(adapters.size()));
        for (qsizetype i = 0; i < adapters.size(); ++i)
            EXPECT_EQ(blocks[static_cast<size_t>(i)].interfaceName, adapters[i].interfaceName);
        for (const platform::NetworkAdapter &adapter : adapters)
            EXPECT_FALSE(adapter.description.contains(QLatin1Char('\n')) || adapter.description.contains(QLatin1Char('\r')));
    }
}

TEST(AdapterReport, FromTheSystemsRecords)
{
    // Builds one record; leaving out the last argument gives an adapter without an IPv4 address.
    const auto adapter = [](const char *name, int index, const char *driver, const char *description,
                            QList<QPair<QString, QString>> ipv4 = {}) {
        return platform::NetworkAdapter{QString::fromUtf8(name), index, QString::fromUtf8(driver), QString::fromUtf8(description), {},
                                        std::move(ipv4)};
    };
    const auto wired = adapter("enp3s0", 2, "e1000e", "e1000e", {{"222.222.222.9", "255.255.255.0"}});
    const auto panel = adapter("usb0", 5, "rndis_host", "Remote NDIS based Internet Sharing Device");
    const auto ready = adapter("usb0", 5, "rndis_host", "Remote NDIS based Internet Sharing Device", {{"222.222.222.2", "255.255.255.0"}});
    // With a control character in its name the adapter still counts as the panel, but the finding
    // carries neither name nor number, so no tool can be run on it.
    const auto oddName = adapter("usb\x01", 5, "rndis_host", "Remote NDIS based Internet Sharing Device");
    struct Case {
        const char *name;
        QList<platform::NetworkAdapter> adapters;
        QString prefixBefore;
        bool panel;
        int number;
        QString interfaceName;
        bool ready;
        bool cableProblem;
    } cases[] = {
        // The wired card holds an address in the panel's network, which is not the panel's.
        {"the panel second: connection 2 on its interface, not ready", {wired, panel}, "", true, 2, "usb0", false, false},
        {"the panel's own address makes it ready", {wired, ready}, "", true, 2, "usb0", true, false},
        {"an interface name no one can read is never set up", {wired, oddName}, "", true, kNoAdapterNumber, "", false, false},
        {"no panel, no prefix known: search again", {wired}, "", false, kNoAdapterNumber, "", false, false},
        {"no panel, the known prefix: the cable", {wired}, "以太网 ", false, kNoAdapterNumber, "", false, true},
        {"no adapter at all is no cable problem", {}, "以太网 ", false, kNoAdapterNumber, "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AdapterFinding f = analyseAdapters(c.adapters, c.prefixBefore);
        EXPECT_EQ(f.panelAdapter, c.panel);
        EXPECT_EQ(f.adapterNumber, c.number);
        EXPECT_EQ(f.interfaceName, c.interfaceName);
        EXPECT_EQ(f.addressReady, c.ready);
        EXPECT_EQ(f.prefixWithoutPanel, c.cableProblem);
        // The kernel index is given even for the panel whose name is refused.
        if (c.panel) {
            EXPECT_EQ(f.interfaceIndex, 5);
        }
    }
}
