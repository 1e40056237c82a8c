// The adapter search and address set-up of the main window over a given adapter report, and the
// driver help dialog.
#include "panel_download/adapter_search.h"
#include "panel_download/driver_help_window.h"
#include "panel_download/main_window.h"
#include "panel_download/network_card_window.h"
#include "tests/panel_download/fake_net_sysfs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace morvane;
using namespace std::chrono_literals;

namespace {

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class AdapterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        qputenv("ZEMLOR_ADAPTER_REPORT", (root_.path() + "/report.txt").toUtf8());
        // The address tool only says what it was asked.
        qputenv("ZEMLOR_ADDRESS_COMMAND", "echo");
    }
    void TearDown() override
    {
        for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_ADAPTER_REPORT", "ZEMLOR_ADDRESS_COMMAND", "ZEMLOR_NET_SYSFS"})
            qunsetenv(name);
    }
    void report(const QString &text)
    {
        QFile file(root_.path() + "/report.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // What the address tool ("echo") was asked, once its output has come.
    static QString addressToolSaid()
    {
        QFile output(AdapterSearch::outputFile());
        EXPECT_TRUE(waitUntil([&] { return output.open(QIODevice::ReadOnly) && !output.readAll().isEmpty(); }));
        output.close();
        return output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()).trimmed() : QString();
    }
    QTemporaryDir root_;
};

const QString panelOn3 = QStringLiteral("\r\n以太网适配器 本地连接:\r\n   描述 : Realtek\r\n"
                                        "以太网适配器 本地连接 3:\r\n   描述 : Remote NDIS based Internet Sharing Device\r\n");

} // namespace

TEST_F(AdapterWindow, PanelWithoutAddressGetsOneAndTheSearchRunsAgain)
{
    report(panelOn3);
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    const QString log = form.networkCardWindow()->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("HMI连接OK！")));
    EXPECT_TRUE(log.contains(QStringLiteral("分配在: 本地连接 3")));
    EXPECT_TRUE(log.contains(QStringLiteral("IP未设置,现在进行自动设置。。。")));
    EXPECT_EQ(form.networkCardWindow()->AdapterNamePrefix, QStringLiteral("本地连接 "));
    ASSERT_TRUE(form.timer(4)->isActive());
    EXPECT_EQ(form.timer(4)->property("tag").toInt(), 3);

    form.adapterSearch()->Timer4Timer();
    EXPECT_FALSE(form.timer(4)->isActive());
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("设置IP完毕！")));
    EXPECT_EQ(form.statusText(0), QStringLiteral("设置IP完毕！"));
    EXPECT_TRUE(form.timer(5)->isActive()) << "no connection yet: the search runs again";
    // The connection's name reaches the tool as one argument, blank and all.
    EXPECT_EQ(addressToolSaid(), QStringLiteral("addr replace 222.222.222.3/24 dev 本地连接 3"));
}

TEST_F(AdapterWindow, ThePanelPastConnection9GetsItsAddressOnItsInterface)
{
    // Eleven interfaces before the panel's, as a machine with bridges and containers has.
    QList<fake_sysfs::Interface> interfaces{{"lo", 1, {}, {}, 772}};
    for (int i = 0; i < 11; ++i)
        interfaces.append({QStringLiteral("veth%1").arg(i), 2 + i, {}, {}});
    interfaces.append({"usb0", 13, "rndis_host", "VELNO_HMI_ Panel"});
    qunsetenv("ZEMLOR_ADAPTER_REPORT");
    qputenv("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_.path() + "/sys", interfaces).toUtf8());
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    const QString log = form.networkCardWindow()->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("分配在: 以太网 12"))) << log.toStdString();
    ASSERT_TRUE(form.timer(4)->isActive());
    form.adapterSearch()->Timer4Timer();
    EXPECT_EQ(form.statusText(0), QStringLiteral("设置IP完毕！"));
    EXPECT_EQ(addressToolSaid(), QStringLiteral("addr replace 222.222.222.12/24 dev usb0"));
}

TEST_F(AdapterWindow, APanelWithoutAUsableConnectionIsSaid)
{
    report(QStringLiteral("Ethernet adapter Ethernet 5:\r\n   Description : DrevantHMI\r\n"));
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("HMI连接OK！")));
    EXPECT_EQ(form.statusText(0), QStringLiteral("未找到HMI网卡的连接，无法自动设置IP！"));
    EXPECT_FALSE(form.timer(4)->isActive());
}

TEST_F(AdapterWindow, AFailingSetUpIsReportedWithItsReason)
{
    // As "ip" answers a desktop user: a text, and a failing exit status.
    const QString tool = root_.path() + "/refusing-ip";
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'RTNETLINK answers: Operation not permitted' >&2\nexit 2\n");
    }
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ZEMLOR_ADDRESS_COMMAND", tool.toUtf8());
    report(panelOn3);
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    ASSERT_TRUE(form.timer(4)->isActive());
    form.adapterSearch()->Timer4Timer();
    const QString status = form.statusText(0);
    EXPECT_TRUE(status.startsWith(QStringLiteral("设置IP失败！"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Operation not permitted"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("没有修改网卡地址的权限"))) << status.toStdString();
    EXPECT_FALSE(form.networkCardWindow()->logText().contains(QStringLiteral("设置IP成功！")));
    EXPECT_TRUE(form.timer(5)->isActive()) << "the search still runs again";
}

TEST_F(AdapterWindow, ReadyAdapterPointsTheDownloadAtThePanel)
{
    report(panelOn3 + QStringLiteral("   IPv4 地址 : 222.222.222.3\r\n"));
    struct Case {
        const char *name;
        const char *runUpdating;
        int failures;
        bool downloadStarts;
    } cases[] = {{"auto download on", "YES", 0, true}, {"after a failed connection", "NO", 1, true}, {"neither", "NO", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm form;
        form.timer(5)->stop();
        form.state().RUN_Updating = QString::fromLatin1(c.runUpdating);
        form.state().ConnectFailures = c.failures;
        form.adapterSearch()->Timer5Timer();
        EXPECT_EQ(form.addressBox()->currentText(), QStringLiteral("222.222.222.222"));
        EXPECT_FALSE(form.addressBox()->isEnabled());
        EXPECT_EQ(form.timer(2)->isActive(), c.downloadStarts);
        EXPECT_FALSE(form.timer(4)->isActive());
    }
}

TEST_F(AdapterWindow, SearchRepeatsOrStopsWithoutThePanel)
{
    report(QStringLiteral("Windows IP 配置\r\n以太网适配器 以太网 1:\r\n   描述 : Intel\r\n"));
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    EXPECT_TRUE(form.timer(5)->isActive()) << "no prefix known: the search repeats";
    EXPECT_EQ(form.statusText(0), QStringLiteral(" 未找到HMI网卡，继续查找 。。。")) << "and says so";
    form.timer(5)->stop();
    form.state().TcpLinkMade = true;
    form.adapterSearch()->Timer5Timer();
    EXPECT_FALSE(form.timer(5)->isActive()) << "a connection was made: the search stops";
    form.state().TcpLinkMade = false;
    form.networkCardWindow()->AdapterNamePrefix = QStringLiteral("以太网 ");
    form.adapterSearch()->Timer5Timer();
    EXPECT_FALSE(form.timer(5)->isActive());
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("HMI不存在，请检查数据线是否接好！")));
}

TEST(DriverHelp, PagesTurnAndTheLastStartsOver)
{
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    TWin10DrHELP help(nullptr);
    help.show();
    EXPECT_EQ(help.windowTitle(), QStringLiteral("WIN10驱动安装帮助"));
    EXPECT_EQ(help.shownPage(), 1);
    EXPECT_FALSE(help.restartEnabled());
    for (int tag = 1; tag <= 7; ++tag) {
        help.IMGw1Click(tag);
        EXPECT_EQ(help.shownPage(), tag + 1);
    }
    EXPECT_FALSE(help.restartEnabled());
    help.IMGw1Click(8);
    EXPECT_TRUE(help.restartEnabled());
    EXPECT_EQ(help.shownPage(), 1);
    help.BitBtn1Click();
    QFile log(root.path() + "/run/restart.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("restart into advanced start-up requested"));
    // Showing the dialog again starts at page 1 with the button off.
    help.IMGw1Click(1);
    help.hide();
    help.show();
    EXPECT_EQ(help.shownPage(), 1);
    EXPECT_FALSE(help.restartEnabled());
}
