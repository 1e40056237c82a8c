// Morvane as a desktop ends it: a signal or its close button while it waits for the address
// tool or for a HID panel's mode ends the program at once, and the tool with it.
#include "tests/panel_download/fake_hid_sysfs.h"
#include "tests/panel_download/fake_net_sysfs.h"
#include "tests/panel_download/pty_panel.h"
#include "tests/support/program_process.h"

#include <QFileInfo>

#include <csignal>
#include <functional>

namespace {

using panel_testing::PanelEnd;

class MorvaneProgram : public ProgramProcessTest {
protected:
    void writeSettings(const QByteArray &runUpdating) const
    {
        QDir().mkpath(root_ + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile key(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Morvane.ini");
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("[Values]\nIP=127.0.0.1\nLinkMode=0\nRUN_Updating=" + runUpdating
                  + "\nFileName=C:\\Taverlin.vn6\nTCPPort0=0\nTCPPort1=0\nEnglishE1=0\n");
    }
    // A machine without panels: no adapters and no HID devices.
    QProcessEnvironment emptyMachine() const
    {
        QProcessEnvironment env = programEnvironment();
        env.insert("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_ + "/net-empty", {}));
        QDir().mkpath(root_ + "/hid-none");
        env.insert("ZEMLOR_HIDRAW_SYSFS", root_ + "/hid-none");
        env.insert("ZEMLOR_ADDRESS_COMMAND", "true");
        return env;
    }
    // The panel's network adapter without its address, and an address tool that never answers
    // (a password prompt nobody sees); the tool's process number is written beside it.
    QProcessEnvironment adapterWithoutAddress() const
    {
        QProcessEnvironment env = emptyMachine();
        env.insert("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_ + "/net", {{"usb0", 4, "rndis_host", "VELNO_HMI_ Panel"}}));
        const QString tool = root_ + "/waiting-ip";
        QFile script(tool);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > '" + toolPidFile().toUtf8() + ".part'\nmv '" + toolPidFile().toUtf8() + ".part' '"
                     + toolPidFile().toUtf8() + "'\nexec sleep 600\n");
        script.close();
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("ZEMLOR_ADDRESS_COMMAND", tool);
        return env;
    }
    // A HID panel with 64-byte reports on the test's pseudo-terminal, which never says its mode.
    QProcessEnvironment silentHidPanel(const PanelEnd &panel)
    {
        QProcessEnvironment env = emptyMachine();
        const QString sys = root_ + "/hid" + QString::number(++hidPanels_);
        EXPECT_TRUE(fake_hid_sysfs::listPanel(sys) && fake_hid_sysfs::giveReports(sys) && fake_hid_sysfs::plugIn(sys, panel.node()));
        env.insert("ZEMLOR_HIDRAW_SYSFS", sys + "/class");
        env.insert("ZEMLOR_HIDRAW_DEV", sys + "/dev");
        return env;
    }
    QString toolPidFile() const { return root_ + "/tool.pid"; }
    int hidPanels_ = 0;
    // Waits for the condition while the program runs.
    static bool waitFor(QProcess *program, const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired() || program->state() != QProcess::Running)
                return false;
            program->waitForFinished(20);
        }
        return true;
    }
};

TEST_F(MorvaneProgram, ASignalOrTheCloseButtonWhileItWaitsEndsItAtOnce)
{
    struct Case {
        const char *name;
        bool addressSetUp;   // else a HID panel's mode
        int signal;
    } cases[] = {
        {"SIGTERM during the address set-up", true, SIGTERM},
        {"the close button during the address set-up", true, SIGUSR1},
        {"SIGTERM during the HID mode wait", false, SIGTERM},
        {"the close button during the HID mode wait", false, SIGUSR1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(toolPidFile());
        PanelEnd panel;
        ASSERT_TRUE(panel.ok());
        writeSettings(c.addressSetUp ? "NO" : "YES");
        QProcess *morvane = launch("Morvane", {}, c.addressSetUp ? adapterWithoutAddress() : silentHidPanel(panel));
        if (c.addressSetUp) {
            ASSERT_TRUE(waitFor(morvane, [&] { return QFileInfo::exists(toolPidFile()); })) << "the address tool runs";
        } else {
            std::vector<uint8_t> got;
            ASSERT_TRUE(waitFor(morvane, [&] {
                const auto more = panel.available();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= 65;
            })) << "the start command went out";
        }
        ::kill(static_cast<pid_t>(morvane->processId()), c.signal);
        // Its waits were 100 s long.
        ASSERT_TRUE(morvane->waitForFinished(10000));
        EXPECT_EQ(morvane->exitStatus(), QProcess::NormalExit);
        if (c.addressSetUp) {
            QFile pidFile(toolPidFile());
            ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
            const pid_t tool = static_cast<pid_t>(pidFile.readAll().trimmed().toLong());
            ASSERT_GT(tool, 0);
            // Ended with the program, and collected by it: no such process is left.
            EXPECT_NE(::kill(tool, 0), 0) << "the address tool outlived Morvane";
        }
    }
}

} // namespace
