// The adapter search and address set-up of the main window over a given adapter report, and the
// driver help dialog.
#include "panel_download/adapter_search.h"
#include "panel_download/driver_help_window.h"
#include "panel_download/main_window.h"
#include "panel_download/network_card_window.h"
#include "tests/panel_download/fake_net_sysfs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace morvane;
using namespace std::chrono_literals;

namespace {

// Runs the window's event loop until the condition holds or the time is up. Timers and the end of
// the address tool reach the window through that loop, so a plain sleep would wait in vain. The
// condition is tried before the deadline, so one that already holds returns true whatever the
// timeout. The steady clock keeps a change of the system time from altering the wait.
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

// Gives each test its own directory and an address tool that changes nothing on the machine. The
// tests drive the window's timers by hand: Timer5Timer is one round of the adapter search,
// Timer4Timer starts the set-up that a round has armed, and the tool then runs while the window's
// loop goes on.
class AdapterWindow : public ::testing::Test {
protected:
    // Runs before the test body and so before a form is made; variables set later could miss the
    // search at start.
    void SetUp() override
    {
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        // The search at start reads an empty machine, never this one's adapters.
        qputenv("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_.path() + "/empty", {}).toUtf8());
        // The address tool only says what it was asked.
        qputenv("ZEMLOR_ADDRESS_COMMAND", "echo");
    }
    // The environment belongs to the whole process; a tool left set here would reach tests that
    // run afterwards.
    void TearDown() override
    {
        for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_ADDRESS_COMMAND", "ZEMLOR_NET_SYSFS"})
            qunsetenv(name);
    }
    // The form's search reads these adapters, as the kernel would list them.
    static void give(TMainForm &form, const QList<platform::NetworkAdapter> &adapters)
    {
        // The list is copied into the source, because the form asks for it again in later rounds,
        // when the caller's list may be gone. Giving another list stands for plugging or
        // unplugging.
        form.adapterSearch()->setAdapterSource([adapters] { return adapters; });
    }
    // The address set-up, to its end: the tool is waited for by the window's own loop.
    static void runSetUp(TMainForm &form)
    {
        // The call returns while the tool is still running; the result is there once settingUp has
        // turned false.
        form.adapterSearch()->Timer4Timer();
        EXPECT_TRUE(waitUntil([&] { return !form.adapterSearch()->settingUp(); }));
    }
    // What the address tool ("echo") was asked, once its output has come.
    static QString addressToolSaid()
    {
        QFile output(AdapterSearch::outputFile());
        EXPECT_TRUE(waitUntil([&] { return output.open(QIODevice::ReadOnly) && !output.readAll().isEmpty(); }));
        // The wait has read the file to its end; opening it anew starts from the beginning.
        output.close();
        return output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()).trimmed() : QString();
    }
    // An address tool that counts its runs in a file beside it and answers as told.
    QString countingTool(const QByteArray &answer)
    {
        // The script notes its run before it answers, so a tool that fails, hangs or is ended
        // still counts.
        const QString tool = root_.path() + "/counting-ip";
        QFile script(tool);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho run >> '" + runsFile().toUtf8() + "'\n" + answer + "\n");
        // Closed before use: the text has to be written out, and Linux refuses to start a file
        // that is still open for writing.
        script.close();
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return tool;
    }
    QString runsFile() const { return root_.path() + "/runs.txt"; }
    int toolRuns() const
    {
        // A missing file means that the tool has not run.
        QFile file(runsFile());
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
    }
    QTemporaryDir root_;
};

platform::NetworkAdapter adapter(const char *name, int index, const char *driver, const char *description,
                                 QList<QPair<QString, QString>> ipv4 = {})
{
    return {QString::fromUtf8(name), index, QString::fromUtf8(driver), QString::fromUtf8(description), {}, std::move(ipv4)};
}

// Two wired cards, then the panel's adapter: connection 以太网 3.
QList<platform::NetworkAdapter> panelOn3(QList<QPair<QString, QString>> panelIpv4 = {}, int panelIndex = 4)
{
    return {adapter("enp3s0", 2, "e1000e", "Realtek", {{"192.168.1.20", "255.255.255.0"}}), adapter("enp4s0", 3, "e1000e", "Intel"),
            adapter("usb0", panelIndex, "rndis_host", "Remote NDIS based Internet Sharing Device", std::move(panelIpv4))};
}

} // namespace

TEST_F(AdapterWindow, PanelWithoutAddressGetsOneAndTheSearchRunsAgain)
{
    TMainForm form;
    // Left running, the form's own timer could add search rounds while events are processed; now
    // the calls below decide when one runs.
    form.timer(5)->stop();
    give(form, panelOn3());
    form.adapterSearch()->Timer5Timer();
    const QString log = form.networkCardWindow()->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("HMI连接OK！")));
    EXPECT_TRUE(log.contains(QStringLiteral("分配在: 以太网 3")));
    EXPECT_TRUE(log.contains(QStringLiteral("IP未设置,现在进行自动设置。。。")));
    EXPECT_EQ(form.networkCardWindow()->AdapterNamePrefix, QStringLiteral("以太网 "));
    ASSERT_TRUE(form.timer(4)->isActive());
    // The tag hands the connection number to the set-up, which makes the address from it: 3 gives
    // 222.222.222.3.
    EXPECT_EQ(form.timer(4)->property("tag").toInt(), 3);

    runSetUp(form);
    EXPECT_FALSE(form.timer(4)->isActive());
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("设置IP完毕！")));
    EXPECT_EQ(form.statusText(0), QStringLiteral("设置IP完毕！"));
    EXPECT_TRUE(form.timer(5)->isActive()) << "no connection yet: the search runs again";
    // The set-up acts on the panel's interface, never on the connection's name.
    EXPECT_EQ(addressToolSaid(), QStringLiteral("addr replace 222.222.222.3/24 dev usb0"));
}

TEST_F(AdapterWindow, ThePanelPastConnection9GetsItsAddressOnItsInterface)
{
    // Eleven interfaces before the panel's, as a machine with bridges and containers has.
    QList<fake_sysfs::Interface> interfaces{{"lo", 1, {}, {}, 772}};
    for (int i = 0; i < 11; ++i)
        interfaces.append({QStringLiteral("veth%1").arg(i), 2 + i, {}, {}});
    interfaces.append({"usb0", 13, "rndis_host", "VELNO_HMI_ Panel"});
    qputenv("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_.path() + "/sys", interfaces).toUtf8());
    TMainForm form;
    form.timer(5)->stop();
    form.adapterSearch()->Timer5Timer();
    const QString log = form.networkCardWindow()->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("分配在: 以太网 12"))) << log.toStdString();
    ASSERT_TRUE(form.timer(4)->isActive());
    runSetUp(form);
    EXPECT_EQ(form.statusText(0), QStringLiteral("设置IP完毕！"));
    EXPECT_EQ(addressToolSaid(), QStringLiteral("addr replace 222.222.222.12/24 dev usb0"));
}

TEST_F(AdapterWindow, APanelWithoutAUsableConnectionIsSaid)
{
    // Connection 222 would take the panel's own address.
    QList<platform::NetworkAdapter> adapters;
    // 221 adapters come first, which makes usb0 number 222 by its place in the list; its kernel
    // index 300 has no part in that.
    for (int i = 1; i < 222; ++i)
        adapters.append(adapter("veth", i + 1, "", "veth"));
    adapters.append(adapter("usb0", 300, "rndis_host", "HMI RNDIS"));
    TMainForm form;
    form.timer(5)->stop();
    give(form, adapters);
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
        // The inner block destroys this QFile and so closes the script before anything tries to
        // run it.
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The text goes to the error output, and the checks below look for it in the status line,
        // so the window has to collect that stream too.
        script.write("#!/bin/sh\necho 'RTNETLINK answers: Operation not permitted' >&2\nexit 2\n");
    }
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ZEMLOR_ADDRESS_COMMAND", tool.toUtf8());
    TMainForm form;
    form.timer(5)->stop();
    give(form, panelOn3());
    form.adapterSearch()->Timer5Timer();
    ASSERT_TRUE(form.timer(4)->isActive());
    runSetUp(form);
    const QString status = form.statusText(0);
    EXPECT_TRUE(status.startsWith(QStringLiteral("设置IP失败！"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Operation not permitted"))) << status.toStdString();
    // The tool's own words are kept as they came, and the window adds its explanation in its own
    // language, here Chinese.
    EXPECT_TRUE(status.contains(QStringLiteral("没有修改网卡地址的权限"))) << status.toStdString();
    EXPECT_FALSE(form.networkCardWindow()->logText().contains(QStringLiteral("设置IP成功！")));
    EXPECT_TRUE(form.timer(5)->isActive()) << "the search still runs again";
}

// The search runs again after a failure, so without a memory of the refused attempt each round
// would start the tool once more. The refusal is kept for the adapter as it was seen; a new kernel
// index, a round without the adapter or the menu item allows one more run.
TEST_F(AdapterWindow, ARefusingToolRunsOnceUntilSomethingChanges)
{
    qputenv("ZEMLOR_ADDRESS_COMMAND", countingTool("echo 'Error: Not authorized to control networking.' >&2; exit 1").toUtf8());
    struct Case {
        const char *name;
        std::function<void(TMainForm &)> change;   // empty: nothing changes
        int runsAfter;
    } cases[] = {
        {"nothing changes: the search goes on without running the tool", {}, 1},
        {"the set-up menu item asks again", [](TMainForm &form) { form.findChild<QAction *>("IP1")->trigger(); }, 2},
        {"the adapter is plugged in again", [](TMainForm &form) { give(form, panelOn3({}, 9)); }, 2},
        {"the adapter goes and comes back",
         [](TMainForm &form) {
             // A round has to run while the adapter is away: it comes back with the same index 4,
             // so nothing else tells that it was gone.
             give(form, {});
             form.adapterSearch()->Timer5Timer();
             give(form, panelOn3());
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's directory, so the count has to start over; a new form
        // likewise knows of no earlier refusal.
        QFile::remove(runsFile());
        TMainForm form;
        form.timer(5)->stop();
        give(form, panelOn3());
        form.adapterSearch()->Timer5Timer();
        ASSERT_TRUE(form.timer(4)->isActive());
        runSetUp(form);
        const QString refusal = form.statusText(0);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("设置IP失败！"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("没有修改网卡地址的权限"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("222.222.222.3/255.255.255.0"))) << "and what to do: " << refusal.toStdString();
        // Ten rounds of the search, as ten seconds of the timer gave.
        for (int round = 0; round < 10; ++round) {
            // An active timer means that the step before armed the next search; stopping it leaves
            // the rounds to the calls made here.
            ASSERT_TRUE(form.timer(5)->isActive()) << round;
            form.timer(5)->stop();
            form.adapterSearch()->Timer5Timer();
            EXPECT_FALSE(form.timer(4)->isActive()) << round;
        }
        EXPECT_EQ(toolRuns(), 1);
        EXPECT_EQ(form.statusText(0), refusal) << "said once and left in sight";
        if (!c.change)
            continue;
        c.change(form);
        form.timer(5)->stop();
        form.adapterSearch()->Timer5Timer();
        ASSERT_TRUE(form.timer(4)->isActive()) << "something changed: one more try";
        runSetUp(form);
        // The file counts both attempts, so 2 is one run before the change and one after it.
        EXPECT_EQ(toolRuns(), c.runsAfter);
    }
}

TEST_F(AdapterWindow, ASetUpWithoutEffectIsSaidOnceInTheWindowsLanguage)
{
    // The tool says yes, and the adapter never gets the address.
    qputenv("ZEMLOR_ADDRESS_COMMAND", countingTool("exit 0").toUtf8());
    struct Case {
        const char *name;
        bool english;
        QString said;
    } cases[] = {
        {"Chinese", false, QStringLiteral("设置IP后网卡仍没有地址！请手动给网卡设置地址 222.222.222.3/255.255.255.0，或排除原因后按下载重试。")},
        {"English", true,
         QStringLiteral("The adapter has no address after the set-up; give the adapter the address 222.222.222.3/255.255.255.0 by "
                        "hand, or remove the cause and press Down. to try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(runsFile());
        TMainForm form;
        form.timer(5)->stop();
        // Switched before the first round, so that what the search and the set-up say comes in
        // English.
        if (c.english)
            form.findChild<QAction *>("EnglishE1")->trigger();
        give(form, panelOn3());
        form.adapterSearch()->Timer5Timer();
        // Exit 0 alone does not prove the address: the adapters still come from the same list
        // without one, and the next round has to notice that.
        runSetUp(form);
        for (int round = 0; round < 5; ++round) {
            form.timer(5)->stop();
            form.adapterSearch()->Timer5Timer();
            EXPECT_FALSE(form.timer(4)->isActive()) << round;
            EXPECT_EQ(form.statusText(0), c.said) << round;
        }
        EXPECT_EQ(toolRuns(), 1);
        EXPECT_EQ(form.networkCardWindow()->logText().count(c.said), 1) << "one line in the log";
        // Given by hand at last: the search sees it and points the download at the panel.
        give(form, panelOn3({{"222.222.222.3", "255.255.255.0"}}));
        form.timer(5)->stop();
        form.adapterSearch()->Timer5Timer();
        EXPECT_EQ(form.addressBox()->currentText(), QStringLiteral("222.222.222.222"));
    }
}

TEST_F(AdapterWindow, WhileTheSetUpRunsThePressesAreToldWhatItWaitsForAndItsEndIsToldOnce)
{
    // A tool that answers once the test lets it (as a password prompt holds it).
    const QString flag = root_.path() + "/answered";
    // The run is counted first, then the script waits for the flag file. It gives up after 600
    // rounds of 0.05 seconds, about 30 seconds, so a test that fails early leaves no script
    // waiting for ever.
    qputenv("ZEMLOR_ADDRESS_COMMAND",
            countingTool("i=0; while [ ! -e '" + flag.toUtf8() + "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; "
                         "echo 'Error: Not authorized to control networking.' >&2; exit 1").toUtf8());
    TMainForm form;
    form.timer(5)->stop();
    give(form, panelOn3());
    form.adapterSearch()->Timer5Timer();
    // Called directly and not through runSetUp, which would wait for an end that cannot come
    // before the flag is there.
    form.adapterSearch()->Timer4Timer();
    // The set-up returns at once and the window goes on with its own loop while the tool runs.
    ASSERT_TRUE(form.adapterSearch()->settingUp());
    ASSERT_TRUE(waitUntil([&] { return toolRuns() == 1; }));
    const QString waiting = QStringLiteral(" 自动设置IP中，请稍候...... usb0 222.222.222.3");
    struct Press {
        const char *name;
        std::function<void()> press;
    } presses[] = {
        {"Download", [&] { form.BitBtn1Click(); }},
        {"the set-up menu item", [&] { form.findChild<QAction *>("IP1")->trigger(); }},
        {"the search's own timer", [&] { form.adapterSearch()->Timer5Timer(); }},
        {"the set-up's timer", [&] { form.adapterSearch()->Timer4Timer(); }},
    };
    // Each way that could start a second tool or a connection is tried against the same running
    // set-up. None may end it, arm timer 4 or replace the waiting text, which names the interface
    // and the address.
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        p.press();
        EXPECT_TRUE(form.adapterSearch()->settingUp()) << "the running tool is left to end";
        EXPECT_EQ(form.statusText(0), waiting);
        EXPECT_TRUE(form.downloadEnabled()) << "no connection was started beside the set-up";
        EXPECT_FALSE(form.timer(4)->isActive());
        // What a second of the window's own loop brings with it.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(form.state().TcpLinkMade);
    // Creating the empty file lets the script go on; the temporary QFile closes it at the end of
    // the statement.
    QFile(flag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return !form.adapterSearch()->settingUp(); }));
    EXPECT_EQ(toolRuns(), 1) << "one tool, never killed for a second";
    const QString log = form.networkCardWindow()->logText();
    EXPECT_EQ(log.count(QStringLiteral("设置IP失败！")), 1) << log.toStdString();
    EXPECT_TRUE(form.statusText(0).startsWith(QStringLiteral("设置IP失败！"))) << form.statusText(0).toStdString();
    EXPECT_TRUE(form.timer(5)->isActive()) << "the search runs again after the set-up";
}

TEST_F(AdapterWindow, ATimedOutToolIsEndedAndTheFailureSaid)
{
    // A tool that never answers: the set-up gives it up after its 1000 rounds, and the window
    // takes its events all along.
    qputenv("ZEMLOR_ADDRESS_COMMAND", countingTool("exec sleep 600").toUtf8());
    TMainForm form;
    form.timer(5)->stop();
    give(form, panelOn3());
    form.adapterSearch()->Timer5Timer();
    form.adapterSearch()->Timer4Timer();
    // The tool has to be running before the rounds are sped up, or they might be over before it
    // has counted itself.
    ASSERT_TRUE(waitUntil([&] { return toolRuns() == 1; }));
    auto *tick = form.adapterSearch()->findChild<QTimer *>(QStringLiteral("SetUpTick"));
    ASSERT_NE(tick, nullptr);
    // The rounds at the pace of the test, not of the clock.
    tick->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return !form.adapterSearch()->settingUp(); }, 30s));
    EXPECT_TRUE(form.statusText(0).startsWith(QStringLiteral("设置IP失败！"))) << form.statusText(0).toStdString();
    EXPECT_EQ(form.networkCardWindow()->logText().count(QStringLiteral("设置IP失败！")), 1);
    EXPECT_EQ(form.progressBar()->value(), 0);
}

TEST_F(AdapterWindow, ReadyAdapterPointsTheDownloadAtThePanel)
{
    // The address box is set and locked in all three cases. Timer 2 is armed if automatic download
    // is on or an earlier connection failed; either one is enough.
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
        give(form, panelOn3({{"222.222.222.3", "255.255.255.0"}}));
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
    // A missing panel has three outcomes, tried in turn on one form: with no prefix known the
    // search arms itself again, a connection already made ends it, and a known prefix ends it with
    // the advice to look at the cable. Timer 5 is stopped and TcpLinkMade taken back in between,
    // so that each check sees its own round.
    TMainForm form;
    form.timer(5)->stop();
    give(form, {adapter("enp3s0", 2, "e1000e", "Intel")});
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

// A click carries the number of the page clicked, counted from 1: pages 1 to 7 lead to the next
// one, while 8 goes back to page 1 and enables the restart button, which was off until then.
TEST(DriverHelp, PagesTurnAndTheLastStartsOver)
{
    QTemporaryDir root;
    // Set before the dialog is made, so that the restart request is noted under this directory,
    // where the test reads it.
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
    // Page 2 is up when the dialog is hidden, so page 1 after showing it proves a reset and not a
    // leftover.
    help.hide();
    help.show();
    EXPECT_EQ(help.shownPage(), 1);
    EXPECT_FALSE(help.restartEnabled());
}
